#pragma once
// The environment of a program a test starts: the test's own variables with the child's on top,
// as the "NAME=value" texts and the null-ended pointer array that execve takes.
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace e2e {

// This process's environment without the variables `dropped`, then `extra` set on top.
std::vector<std::string> child_environment(const std::map<std::string, std::string>& extra,
                                           std::initializer_list<const char*> dropped = {});

// Pointers to `texts` followed by a null pointer; valid while `texts` is.
std::vector<char*> exec_pointers(std::vector<std::string>& texts);

}  // namespace e2e
