#pragma once
// A plot of a drive as a technician reads one: engine speed, lambda-sensor voltage (with a line at
// the voltage where the mixture switches between lean and rich), TPS voltage, and the actuator's
// position with its default position, in four panels stacked on one time axis, each with its
// scale and unit. The view sessions of a log follow one another on the time axis, a dashed line
// where each further session begins (the log holds each session's own times only, not how long
// passed between two sessions); a trace breaks where no frame came for more than a second.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "zellog/drive.h"

namespace zellog {

enum class ImageFormat { png, svg };

// The format an output file's extension asks for (.png or .svg, in either case), or nothing.
std::optional<ImageFormat> image_format(const std::filesystem::path& output);

// The size of the plot: pixels of the PNG, points of the SVG.
inline constexpr int kPlotWidth = 1200;
inline constexpr int kPlotHeight = 900;

// The voltage of the line drawn across the lambda panel: where a 0-1 V sensor switches between
// lean and rich, the middle of its swing. The log does not say which sensor type it came from.
inline constexpr double kLambdaSwitchVolts = 0.45;

// A stretch of the time axis, in seconds from the start of the log's first session (the
// sessions following one another as on the plot); a side left out is the log's own end.
struct TimeWindow {
  std::optional<double> from;
  std::optional<double> to;
};

// Draws `drive` (at least one session, each with at least one sample) into `output`, headed by
// `title`, over `window`. Throws NoFrames when no frame lies in the window, std::runtime_error
// naming the file when it cannot be written; no partial file is left then.
void plot_drive(const std::vector<Session>& drive, const std::string& title,
                const std::filesystem::path& output, ImageFormat format, const TimeWindow& window = {});

struct NoFrames : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace zellog
