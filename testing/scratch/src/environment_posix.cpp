/*
 * Sets and removes environment variables through the POSIX calls, replacing existing values.
 */
#include <stdlib.h>

#include "scratch/environment.h"

namespace scratch {

void set_variable(const char* name, const char* value) { ::setenv(name, value, 1); }

void unset_variable(const char* name) { ::unsetenv(name); }

}  // namespace scratch
