#pragma once
// A test's changes to its own environment, the same on every host.
namespace scratch {

void set_variable(const char* name, const char* value);
void unset_variable(const char* name);

}  // namespace scratch
