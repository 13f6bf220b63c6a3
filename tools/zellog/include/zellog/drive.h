#pragma once
// What a plot of a data log shows: engine speed, lambda-sensor voltage and TPS voltage against
// time, for each view session of the log.
#include <vector>

#include "zellog/log_table.h"

namespace zellog {

struct Sample {
  double seconds;  // since the view opened
  double rpm;
  double lambda_v;
  double tps_v;
};

// One view session's samples, in time order.
using Session = std::vector<Sample>;

// The sessions of `table`. Throws BadLog when a column it needs is missing (all of them named),
// when one of their fields is empty or not a finite number, when the time goes back within a
// session, or when the log holds no row at all.
std::vector<Session> read_drive(const LogTable& table);

}  // namespace zellog
