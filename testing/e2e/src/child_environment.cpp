/*
 * Builds what an exec call needs to start a child: the parent's variables, less the dropped names,
 * plus the extras, as "NAME=value" texts in name order. exec_pointers then turns such texts into a
 * null-ended pointer array.
 */
#include "e2e/child_environment.h"

extern char** environ;

namespace e2e {

std::vector<std::string> child_environment(const std::map<std::string, std::string>& extra,
                                           std::initializer_list<const char*> dropped) {
  std::map<std::string, std::string> merged;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    std::size_t eq = text.find('=');
    // Splits at the first '=', so "A=b=c" gives name "A" and value "b=c"; an entry without '=' is
    // left out.
    if (eq != std::string::npos) merged[text.substr(0, eq)] = text.substr(eq + 1);
  }
  // Dropping comes before the extras, so a name in both still gets its extra value.
  for (const char* name : dropped) merged.erase(name);
  for (const auto& [name, value] : extra) merged[name] = value;
  std::vector<std::string> texts;
  for (const auto& [name, value] : merged) texts.push_back(name + "=" + value);
  return texts;
}

// The pointers reach into `texts`, which must stay alive and unchanged while they are used.
std::vector<char*> exec_pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace e2e
