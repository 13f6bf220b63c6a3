#include "zellog/plot.h"

#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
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
constexpr int kPanels = 4;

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
constexpr Colour kReference{0.75, 0.10, 0.10};

// One line of a panel.
struct Series {
  const char* name;  // in the panel's legend; none for a panel of one series
  double Sample::*value;
  Colour colour;
  bool dashed;
};

struct Panel {
  const char* name;  // with its unit, beside the panel
  Series series[2];
  int series_count;
  // The smallest span of the scale; a trace that goes beyond it gets a larger one.
  double least_span;
  // The scale starts at 0, or near the lowest value shown (a position that moves a few steps
  // around a hundred or so).
  bool from_zero;
  double reference;  // a value marked with a line across the panel; 0 for none
};
constexpr Panel kPanelsShown[kPanels] = {
    {"Engine speed (rpm)", {{nullptr, &Sample::rpm, {0.12, 0.31, 0.69}, false}}, 1, 1000, true, 0},
    {"Lambda sensor (V)",
     {{nullptr, &Sample::lambda_v, {0.00, 0.52, 0.24}, false}},
     1,
     1,
     true,
     kLambdaSwitchVolts},
    {"TPS (V)", {{nullptr, &Sample::tps_v, {0.80, 0.33, 0.00}, false}}, 1, 5, true, 0},
    {"Actuator (steps)",
     {{"position", &Sample::actuator_steps, {0.45, 0.18, 0.62}, false},
      {"default position", &Sample::default_steps, {0.20, 0.20, 0.20}, true}},
     2,
     20,
     false,
     0},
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

// A scale: its ends and the step of its marks, which fall on whole multiples of the step.
struct Scale {
  double bottom;
  double top;
  double step;
};

// From 0, or from the mark at or below `lowest`, up to the mark at or above `highest`, at least
// `least_span` wide.
Scale scale_for(double lowest, double highest, double least_span, bool from_zero, int parts) {
  if (from_zero) lowest = 0;
  const double span = std::max(highest - lowest, least_span);
  const double step = nice_step(span, parts);
  const double bottom = from_zero ? 0 : std::max(0.0, std::floor(lowest / step + 1e-9) * step);
  const double top =
      std::max(std::ceil(highest / step - 1e-9) * step, bottom + std::ceil(span / step - 1e-9) * step);
  return {bottom, top, step};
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
  // Throws NoFrames when no frame lies in the window.
  Plot(const std::vector<Session>& drive, const TimeWindow& window) : drive_(drive) {
    double offset = 0;
    for (const Session& session : drive_) {
      offsets_.push_back(offset);
      offset += session.back().seconds;
    }
    seconds_ = offset;
    window_ = window.from || window.to;
    // The time axis spans the window, or the whole log; its marks fall on round times.
    time_.bottom = window.from.value_or(0);
    time_.top = window.to ? *window.to : std::max(seconds_, time_.bottom + kShortestAxis);
    for (std::size_t s = 0; s < drive_.size(); ++s)
      for (const Sample& sample : drive_[s])
        if (shown(offsets_[s] + sample.seconds)) ++frames_;
    if (frames_ == 0) {
      char why[160];
      if (window.to)
        std::snprintf(why, sizeof why,
                      "no frame between %.3g s and %.3g s: the log's frames span 0 s to %.3g s", time_.bottom,
                      time_.top, seconds_);
      else
        std::snprintf(why, sizeof why, "no frame from %.3g s on: the log's frames span 0 s to %.3g s",
                      time_.bottom, seconds_);
      throw NoFrames(why);
    }
    time_.step = nice_step(time_.top - time_.bottom, 10);
    const double height = (kPlotHeight - kTop - kBottom - (kPanels - 1) * kGap) / kPanels;
    for (int k = 0; k < kPanels; ++k) {
      const double top = std::round(kTop + k * (height + kGap));
      boxes_[k] = {kLeft, top, kPlotWidth - kRight, std::round(top + height)};
    }
  }

  void draw(cairo_t* cr, const std::string& title) {
    cr_ = cr;
    set_colour(cr_, kBackground);
    cairo_paint(cr_);
    heading(title);
    for (int k = 0; k < kPanels; ++k) panel(boxes_[k], kPanelsShown[k], k == kPanels - 1);
    session_marks();
  }

 private:
  double x_of(double seconds, const Box& box) const {
    return box.left + (seconds - time_.bottom) / (time_.top - time_.bottom) * box.width();
  }
  bool shown(double seconds) const { return seconds >= time_.bottom - 1e-9 && seconds <= time_.top + 1e-9; }
  // The first mark of the time scale at or after the window's start.
  double first_time_mark() const {
    const double mark = std::ceil(time_.bottom / time_.step - 1e-9) * time_.step;
    return mark == 0 ? 0 : mark;  // never -0
  }

  void heading(const std::string& title) {
    set_colour(cr_, kText);
    text(cr_, kLeft, 30, title, kTitleSize, Align::left, true);
    char summary[128];
    if (window_)
      std::snprintf(summary, sizeof summary, "%zu frames, %.1f s to %.1f s of %.1f s", frames_, time_.bottom,
                    time_.top, seconds_);
    else
      std::snprintf(summary, sizeof summary, "%zu frames, %.1f s", frames_, seconds_);
    std::string sessions = drive_.size() > 1 ? std::to_string(drive_.size()) + " view sessions, " : "";
    text(cr_, kPlotWidth - kRight, 30, sessions + summary, kLabelSize, Align::right);
  }

  void panel(const Box& box, const Panel& shown_panel, bool with_time_scale) {
    double lowest = std::numeric_limits<double>::infinity(), highest = -lowest;
    for (int k = 0; k < shown_panel.series_count; ++k)
      for (std::size_t s = 0; s < drive_.size(); ++s)
        for (const Sample& sample : drive_[s]) {
          const double value = sample.*shown_panel.series[k].value;
          if (!shown(offsets_[s] + sample.seconds) || std::isnan(value)) continue;
          lowest = std::min(lowest, value);
          highest = std::max(highest, value);
        }
    const bool empty = highest < lowest;
    if (empty) lowest = highest = 0;
    const Scale scale = scale_for(lowest, highest, shown_panel.least_span, shown_panel.from_zero, 5);
    const auto y_of = [&](double value) {
      return box.bottom - (value - scale.bottom) / (scale.top - scale.bottom) * box.height();
    };

    // The grid: a line at each mark of both scales.
    cairo_set_line_width(cr_, 1);
    set_colour(cr_, kGrid);
    for (double t = first_time_mark(); t < time_.top - time_.step / 100; t += time_.step)
      if (t > time_.bottom + time_.step / 100)
        line(cr_, crisp(x_of(t, box)), box.top, crisp(x_of(t, box)), box.bottom);
    for (double v = scale.bottom + scale.step; v < scale.top - scale.step / 2; v += scale.step)
      line(cr_, box.left, crisp(y_of(v)), box.right, crisp(y_of(v)));

    // The marks of the value scale, and the panel's name and unit beside them.
    set_colour(cr_, kText);
    for (double v = scale.bottom; v < scale.top + scale.step / 2; v += scale.step)
      text(cr_, box.left - 8, y_of(v) + kScaleSize * 0.36, mark_text(v, scale.step), kScaleSize,
           Align::right);
    cairo_save(cr_);
    cairo_translate(cr_, 26, (box.top + box.bottom) / 2);
    cairo_rotate(cr_, -std::numbers::pi / 2);
    set_colour(cr_, shown_panel.series[0].colour);
    text(cr_, 0, 0, shown_panel.name, kLabelSize, Align::centre, true);
    cairo_restore(cr_);

    cairo_save(cr_);
    cairo_rectangle(cr_, box.left, box.top, box.width(), box.height());
    cairo_clip(cr_);
    if (shown_panel.reference > 0) reference_line(box, y_of(shown_panel.reference));
    for (int k = 0; k < shown_panel.series_count; ++k) trace(box, shown_panel.series[k], y_of);
    if (shown_panel.reference > 0) reference_label(box, y_of(shown_panel.reference), shown_panel.reference);
    cairo_restore(cr_);
    if (empty) {
      set_colour(cr_, kText);
      text(cr_, (box.left + box.right) / 2, (box.top + box.bottom) / 2, "not in this log", kLabelSize,
           Align::centre);
    } else if (shown_panel.series_count > 1) {
      legend(box, shown_panel);
    }

    set_colour(cr_, kFrame);
    cairo_set_line_width(cr_, 1);
    cairo_rectangle(cr_, crisp(box.left), crisp(box.top), std::floor(box.right) - std::floor(box.left),
                    std::floor(box.bottom) - std::floor(box.top));
    cairo_stroke(cr_);

    if (!with_time_scale) return;
    set_colour(cr_, kText);
    for (double t = first_time_mark(); t < time_.top + time_.step / 100; t += time_.step) {
      line(cr_, crisp(x_of(t, box)), box.bottom, crisp(x_of(t, box)), box.bottom + 5);
      text(cr_, x_of(t, box), box.bottom + 20, mark_text(t, time_.step), kScaleSize, Align::centre);
    }
    text(cr_, (box.left + box.right) / 2, box.bottom + 46, "Time (s)", kLabelSize, Align::centre);
  }

  // One series inside its panel (the caller clips to it). A frame without the value, or more
  // than a second after the one before, starts the line afresh.
  template <typename YOf>
  void trace(const Box& box, const Series& series, const YOf& y_of) {
    set_colour(cr_, series.colour);
    cairo_set_line_width(cr_, 1.6);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    const double dash[] = {6, 4};
    cairo_set_dash(cr_, dash, series.dashed ? 2 : 0, 0);
    for (std::size_t s = 0; s < drive_.size(); ++s) {
      const Session& session = drive_[s];
      bool drawing = false;
      for (std::size_t k = 0; k < session.size(); ++k) {
        const double value = session[k].*series.value;
        if (std::isnan(value)) {
          drawing = false;
          continue;
        }
        const double x = x_of(offsets_[s] + session[k].seconds, box);
        if (!drawing || session[k].seconds - session[k - 1].seconds > kBreakSeconds) {
          // A frame alone between two breaks still shows as a dot.
          if (drawing) cairo_rel_line_to(cr_, 0, 0);
          cairo_move_to(cr_, x, y_of(value));
        } else {
          cairo_line_to(cr_, x, y_of(value));
        }
        drawing = true;
      }
      if (drawing) cairo_rel_line_to(cr_, 0, 0);
    }
    cairo_stroke(cr_);
    cairo_set_dash(cr_, nullptr, 0, 0);
  }

  // A thin dashed line across the panel, under the traces.
  void reference_line(const Box& box, double y) {
    const double dash[] = {2, 3};
    set_colour(cr_, kReference);
    cairo_set_line_width(cr_, 1);
    cairo_set_dash(cr_, dash, 2, 0);
    line(cr_, box.left, crisp(y), box.right, crisp(y));
    cairo_set_dash(cr_, nullptr, 0, 0);
  }

  // The reference line's name at its left end, over the traces on a patch of the background.
  void reference_label(const Box& box, double y, double value) {
    char label[48];
    std::snprintf(label, sizeof label, "%.2f V: lean below, rich above", value);
    background_patch(box.left + 4, y - 4 - kScaleSize, label);
    set_colour(cr_, kReference);
    text(cr_, box.left + 6, y - 6, label, kScaleSize, Align::left);
  }

  // A patch of the background behind a label that begins at `x` with its top at `top`.
  void background_patch(double x, double top, const std::string& label) {
    cairo_text_extents_t extents;
    cairo_set_font_size(cr_, kScaleSize);
    cairo_text_extents(cr_, label.c_str(), &extents);
    set_colour(cr_, kBackground);
    cairo_rectangle(cr_, x, top, extents.x_advance + 4, kScaleSize + 3);
    cairo_fill(cr_);
  }

  // The names of a panel's series, each after a short piece of its line, at the panel's top right,
  // on a patch of the background.
  void legend(const Box& box, const Panel& shown_panel) {
    constexpr double kLineLength = 24, kBeforeName = 6, kBetween = 16;
    double width = 0;
    cairo_set_font_size(cr_, kScaleSize);
    for (int k = 0; k < shown_panel.series_count; ++k) {
      cairo_text_extents_t extents;
      cairo_text_extents(cr_, shown_panel.series[k].name, &extents);
      width += kLineLength + kBeforeName + extents.x_advance + (k > 0 ? kBetween : 0);
    }
    set_colour(cr_, kBackground);
    cairo_rectangle(cr_, box.right - 8 - width - 4, box.top + 3, width + 8, kScaleSize + 6);
    cairo_fill(cr_);
    double x = box.right - 8;
    for (int k = shown_panel.series_count - 1; k >= 0; --k) {
      const Series& series = shown_panel.series[k];
      cairo_text_extents_t extents;
      cairo_set_font_size(cr_, kScaleSize);
      cairo_text_extents(cr_, series.name, &extents);
      x -= extents.x_advance;
      set_colour(cr_, kText);
      text(cr_, x, box.top + 16, series.name, kScaleSize, Align::left);
      x -= kBeforeName + kLineLength;
      set_colour(cr_, series.colour);
      cairo_set_line_width(cr_, 1.6);
      const double dash[] = {6, 4};
      cairo_set_dash(cr_, dash, series.dashed ? 2 : 0, 0);
      line(cr_, x, box.top + 12, x + kLineLength, box.top + 12);
      cairo_set_dash(cr_, nullptr, 0, 0);
      x -= kBetween;
    }
  }

  // A dashed line across the panels where each view session after the first begins.
  void session_marks() {
    const double dash[] = {5, 4};
    cairo_set_line_width(cr_, 1);
    for (std::size_t s = 1; s < drive_.size(); ++s) {
      if (!shown(offsets_[s])) continue;
      const double x = crisp(x_of(offsets_[s], boxes_[0]));
      set_colour(cr_, kSessionMark);
      cairo_set_dash(cr_, dash, 2, 0);
      line(cr_, x, boxes_[0].top - 14, x, boxes_[kPanels - 1].bottom);
      cairo_set_dash(cr_, nullptr, 0, 0);
      text(cr_, x + 4, boxes_[0].top - 5, "view " + std::to_string(s + 1), kScaleSize, Align::left);
    }
  }

  cairo_t* cr_ = nullptr;
  const std::vector<Session>& drive_;
  std::vector<double> offsets_;  // where each session begins on the time axis
  std::size_t frames_ = 0;       // in the window
  double seconds_ = 0;           // the whole log's
  bool window_ = false;          // a stretch of the log was asked for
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
                const std::filesystem::path& output, ImageFormat format, const TimeWindow& window) {
  // Made before the file: a stretch without frames leaves no image behind.
  Plot plot(drive, window);
  ImageFile file(output);
  Surface surface(
      format == ImageFormat::png
          ? cairo_image_surface_create(CAIRO_FORMAT_RGB24, kPlotWidth, kPlotHeight)
          : cairo_svg_surface_create_for_stream(ImageFile::write, &file, kPlotWidth, kPlotHeight));
  cairo_status_t status = CAIRO_STATUS_SUCCESS;
  {
    Context cr(cairo_create(surface.get()));
    same_text_everywhere(cr.get());
    plot.draw(cr.get(), title);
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
