#pragma once
// What a plot of a data log shows: engine speed, lambda-sensor voltage, TPS voltage, and the
// actuator's position and default position against time, for each view session of the log.
#include <limits>
#include <vector>

#include "zellog/log_table.h"

namespace zellog {

struct Sample {
  double seconds;  // since the view opened
  double rpm;
  double lambda_v;
  double tps_v;
  // Not a number when the log has no such column (a log cut down to the columns above).
  double actuator_steps = std::numeric_limits<double>::quiet_NaN();
  double default_steps = std::numeric_limits<double>::quiet_NaN();
};

// One view session's samples, in time order.
using Session = std::vector<Sample>;

// The sessions of `table`. The actuator columns are read when the log has them. Throws BadLog
// when a column it needs is missing (all of them named),
// when one of their fields is empty or not a finite number, when the time goes back within a
// session, or when the log holds no row at all.
std::vector<Session> read_drive(const LogTable& table);

}  // namespace zellog
