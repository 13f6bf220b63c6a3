// The rig's failures, in a GoogleTest program: a failure of the current test, which goes on.
#include <gtest/gtest.h>

#include <string>

#include "harness/rig.h"

namespace {
void fail_current_test(const std::string& message) { ADD_FAILURE() << message; }

[[maybe_unused]] const bool reported_to_googletest = (harness::set_failure_report(fail_current_test), true);
}  // namespace
