#pragma once
// A plot of a drive as a technician reads one: engine speed, lambda-sensor voltage and TPS
// voltage in three panels stacked on one time axis, each with its scale and unit. The view
// sessions of a log follow one another on the time axis, a dashed line where each further
// session begins; a trace breaks where no frame came for more than a second.
#include <filesystem>
#include <optional>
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

// Draws `drive` (at least one session, each with at least one sample) into `output`, headed by
// `title`. Throws std::runtime_error naming the file when it cannot be written; no partial file
// is left then.
void plot_drive(const std::vector<Session>& drive, const std::string& title,
                const std::filesystem::path& output, ImageFormat format);

}  // namespace zellog
