#pragma once
// The two faces of the plot's font. Fontconfig finds their files; the faces are made from the
// files alone, so the rendering rules of the machine's fontconfig set-up (antialiasing,
// hinting) do not apply and the text is drawn by the plot's own font options everywhere.
#include <cairo.h>

namespace zellog {

class PlotFaces {
 public:
  explicit PlotFaces(const char* family);
  ~PlotFaces();
  PlotFaces(const PlotFaces&) = delete;
  PlotFaces& operator=(const PlotFaces&) = delete;

  cairo_font_face_t* face(bool bold) const { return bold ? bold_ : regular_; }

 private:
  cairo_font_face_t* regular_;
  cairo_font_face_t* bold_;
};

}  // namespace zellog
