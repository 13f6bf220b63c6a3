#include <stdlib.h>
#include <windows.h>

#include "scratch/environment.h"

namespace scratch {

// Both the C runtime's copy, which getenv reads, and the process's own, which a child inherits.
// The C runtime takes an empty value for "unset": an empty variable is set through Windows alone.
void set_variable(const char* name, const char* value) {
  ::_putenv_s(name, value);
  ::SetEnvironmentVariableA(name, value);
}

void unset_variable(const char* name) {
  ::_putenv_s(name, "");
  ::SetEnvironmentVariableA(name, nullptr);
}

}  // namespace scratch
