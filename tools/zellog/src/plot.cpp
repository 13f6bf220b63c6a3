#include "zellog/plot.h"

#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>

#include "image_file.h"
#include "plot_faces.h"

namespace zellog {

namespace {

// ---- layout, in pixels (points in an SVG) ---------------------------------------------------
constexpr double kLeft = 100;  // room for the scale and the rotated name of each panel
constexpr double kRight = 28;
constexpr double kTop = 70;     // the title, then the labels of the session marks
constexpr double kBottom = 64;  // the time scale and its name
constexpr double kGap = 22;     // between two panels
constexpr int kPanels = 3;

constexpr const char* kFont = "DejaVu Sans";  // fonts-dejavu-core: the same glyphs on every machine
constexpr double kTitleSize = 17;
constexpr double kLabelSize = 13;
constexpr double kScaleSize = 12;

// A trace breaks where two frames lie further apart than this.
constexpr double kBreakSeconds = 1.0;
// The time axis of a log shorter than this is this long.
constexpr double kShortestAxis = 1.0;

struct Colour {
  double r, g, b;
};
constexpr Colour kBackground{1, 1, 1};
constexpr Colour kText{0.13, 0.13, 0.13};
constexpr Colour kFrame{0.35, 0.35, 0.35};
constexpr Colour kGrid{0.87, 0.87, 0.87};
constexpr Colour kSessionMark{0.45, 0.45, 0.45};

struct Trace {
  const char* name;  // with its unit, beside the panel
  double Sample::*value;
  Colour colour;
  // The smallest top of the scale; a trace that rises above it gets a larger one.
  double least_top;
};
constexpr Trace kTraces[kPanels] = {
    {"Engine speed (rpm)", &Sample::rpm, {0.12, 0.31, 0.69}, 1000},
    {"Lambda sensor (V)", &Sample::lambda_v, {0.00, 0.52, 0.24}, 1},
    {"TPS (V)", &Sample::tps_v, {0.80, 0.33, 0.00}, 5},
};

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

// ---- scales ------------------------------------------------------------------------------------

// A step of 1, 2 or 5 times a power of ten that cuts `span` into about `parts` parts.
double nice_step(double span, int parts) {
  const double rough = span / parts;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (double factor : {1.0, 2.0, 5.0})
    if (rough <= factor * power * (1 + 1e-9)) return factor * power;
  return 10 * power;
}

// A scale from 0: its top and the step of its marks.
struct Scale {
  double top;
  double step;
};

Scale scale_for(double highest, double least_top, int parts) {
  const double span = std::max(highest, least_top);
  const double step = nice_step(span, parts);
  return {std::ceil(span / step - 1e-9) * step, step};
}

// The number of a scale mark, with as many decimals as its step needs.
std::string mark_text(double value, double step) {
  const int decimals = std::max(0, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// ---- drawing -----------------------------------------------------------------------------------

struct Box {
  double left, top, right, bottom;
  double width() const { return right - left; }
  double height() const { return bottom - top; }
};

enum class Align { left, centre, right };

void set_colour(cairo_t* cr, Colour c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

void text(cairo_t* cr, double x, double y, const std::string& s, double size, Align align,
          bool bold = false) {
  static const PlotFaces faces(kFont);
  cairo_set_font_face(cr, faces.face(bold));
  cairo_set_font_size(cr, size);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, s.c_str(), &extents);
  double shift = 0;
  if (align == Align::centre) shift = extents.x_advance / 2;
  if (align == Align::right) shift = extents.x_advance;
  cairo_move_to(cr, x - shift, y);
  cairo_show_text(cr, s.c_str());
}

// A line one pixel wide that falls on whole pixels.
double crisp(double coordinate) { return std::floor(coordinate) + 0.5; }

void line(cairo_t* cr, double x0, double y0, double x1, double y1) {
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
}

class Plot {
 public:
  Plot(cairo_t* cr, const std::vector<Session>& drive) : cr_(cr), drive_(drive) {
    double offset = 0;
    for (const Session& session : drive_) {
      offsets_.push_back(offset);
      offset += session.back().seconds;
      frames_ += session.size();
    }
    seconds_ = offset;
    // The time axis ends with the log; its marks fall on round times.
    time_.top = std::max(seconds_, kShortestAxis);
    time_.step = nice_step(time_.top, 10);
    const double height = (kPlotHeight - kTop - kBottom - (kPanels - 1) * kGap) / kPanels;
    for (int k = 0; k < kPanels; ++k) {
      const double top = std::round(kTop + k * (height + kGap));
      boxes_[k] = {kLeft, top, kPlotWidth - kRight, std::round(top + height)};
    }
  }

  void draw(const std::string& title) {
    set_colour(cr_, kBackground);
    cairo_paint(cr_);
    heading(title);
    for (int k = 0; k < kPanels; ++k) panel(boxes_[k], kTraces[k], k == kPanels - 1);
    session_marks();
  }

 private:
  double x_of(double seconds, const Box& box) const { return box.left + seconds / time_.top * box.width(); }

  void heading(const std::string& title) {
    set_colour(cr_, kText);
    text(cr_, kLeft, 30, title, kTitleSize, Align::left, true);
    char summary[96];
    std::snprintf(summary, sizeof summary, "%zu frames, %.1f s", frames_, seconds_);
    std::string sessions = drive_.size() > 1 ? std::to_string(drive_.size()) + " view sessions, " : "";
    text(cr_, kPlotWidth - kRight, 30, sessions + summary, kLabelSize, Align::right);
  }

  void panel(const Box& box, const Trace& trace, bool with_time_scale) {
    double highest = 0;
    for (const Session& session : drive_)
      for (const Sample& sample : session) highest = std::max(highest, sample.*trace.value);
    const Scale scale = scale_for(highest, trace.least_top, 5);
    const auto y_of = [&](double value) { return box.bottom - value / scale.top * box.height(); };

    // The grid: a line at each mark of both scales.
    cairo_set_line_width(cr_, 1);
    set_colour(cr_, kGrid);
    for (double t = time_.step; t < time_.top - time_.step / 100; t += time_.step)
      line(cr_, crisp(x_of(t, box)), box.top, crisp(x_of(t, box)), box.bottom);
    for (double v = scale.step; v < scale.top - scale.step / 2; v += scale.step)
      line(cr_, box.left, crisp(y_of(v)), box.right, crisp(y_of(v)));

    // The marks of the value scale, and the panel's name and unit beside them.
    set_colour(cr_, kText);
    for (double v = 0; v < scale.top + scale.step / 2; v += scale.step)
      text(cr_, box.left - 8, y_of(v) + kScaleSize * 0.36, mark_text(v, scale.step), kScaleSize,
           Align::right);
    cairo_save(cr_);
    cairo_translate(cr_, 26, (box.top + box.bottom) / 2);
    cairo_rotate(cr_, -std::numbers::pi / 2);
    set_colour(cr_, trace.colour);
    text(cr_, 0, 0, trace.name, kLabelSize, Align::centre, true);
    cairo_restore(cr_);

    // The trace, inside the panel.
    cairo_save(cr_);
    cairo_rectangle(cr_, box.left, box.top, box.width(), box.height());
    cairo_clip(cr_);
    set_colour(cr_, trace.colour);
    cairo_set_line_width(cr_, 1.6);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    for (std::size_t s = 0; s < drive_.size(); ++s) {
      const Session& session = drive_[s];
      for (std::size_t k = 0; k < session.size(); ++k) {
        const double x = x_of(offsets_[s] + session[k].seconds, box);
        const double y = y_of(session[k].*trace.value);
        if (k == 0 || session[k].seconds - session[k - 1].seconds > kBreakSeconds)
          cairo_move_to(cr_, x, y);
        else
          cairo_line_to(cr_, x, y);
      }
      // A session of a single frame, or a frame alone between two breaks, still shows as a dot.
      cairo_rel_line_to(cr_, 0, 0);
    }
    cairo_stroke(cr_);
    cairo_restore(cr_);

    set_colour(cr_, kFrame);
    cairo_set_line_width(cr_, 1);
    cairo_rectangle(cr_, crisp(box.left), crisp(box.top), std::floor(box.right) - std::floor(box.left),
                    std::floor(box.bottom) - std::floor(box.top));
    cairo_stroke(cr_);

    if (!with_time_scale) return;
    set_colour(cr_, kText);
    for (double t = 0; t < time_.top + time_.step / 100; t += time_.step) {
      line(cr_, crisp(x_of(t, box)), box.bottom, crisp(x_of(t, box)), box.bottom + 5);
      text(cr_, x_of(t, box), box.bottom + 20, mark_text(t, time_.step), kScaleSize, Align::centre);
    }
    text(cr_, (box.left + box.right) / 2, box.bottom + 46, "Time (s)", kLabelSize, Align::centre);
  }

  // A dashed line across the panels where each view session after the first begins.
  void session_marks() {
    const double dash[] = {5, 4};
    cairo_set_line_width(cr_, 1);
    for (std::size_t s = 1; s < drive_.size(); ++s) {
      const double x = crisp(x_of(offsets_[s], boxes_[0]));
      set_colour(cr_, kSessionMark);
      cairo_set_dash(cr_, dash, 2, 0);
      line(cr_, x, boxes_[0].top - 14, x, boxes_[kPanels - 1].bottom);
      cairo_set_dash(cr_, nullptr, 0, 0);
      text(cr_, x + 4, boxes_[0].top - 5, "view " + std::to_string(s + 1), kScaleSize, Align::left);
    }
  }

  cairo_t* cr_;
  const std::vector<Session>& drive_;
  std::vector<double> offsets_;  // where each session begins on the time axis
  std::size_t frames_ = 0;
  double seconds_ = 0;
  Scale time_{};
  Box boxes_[kPanels]{};
};

// Text drawn the same way on every machine: grey antialiasing, no hinting, unrounded metrics.
void same_text_everywhere(cairo_t* cr) {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
}

}  // namespace

std::optional<ImageFormat> image_format(const std::filesystem::path& output) {
  std::string extension = output.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == ".png") return ImageFormat::png;
  if (extension == ".svg") return ImageFormat::svg;
  return std::nullopt;
}

void plot_drive(const std::vector<Session>& drive, const std::string& title,
                const std::filesystem::path& output, ImageFormat format) {
  ImageFile file(output);
  Surface surface(
      format == ImageFormat::png
          ? cairo_image_surface_create(CAIRO_FORMAT_RGB24, kPlotWidth, kPlotHeight)
          : cairo_svg_surface_create_for_stream(ImageFile::write, &file, kPlotWidth, kPlotHeight));
  cairo_status_t status = CAIRO_STATUS_SUCCESS;
  {
    Context cr(cairo_create(surface.get()));
    same_text_everywhere(cr.get());
    Plot(cr.get(), drive).draw(title);
    status = cairo_status(cr.get());
  }
  if (status != CAIRO_STATUS_SUCCESS) {
    file.finish(status);  // throws
  } else if (format == ImageFormat::png) {
    status = cairo_surface_write_to_png_stream(surface.get(), ImageFile::write, &file);
  } else {
    cairo_surface_finish(surface.get());
    status = cairo_surface_status(surface.get());
  }
  file.finish(status);
}

}  // namespace zellog
