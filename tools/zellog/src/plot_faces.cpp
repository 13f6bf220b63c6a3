/*
 * Looks up one family at regular and bold weight through fontconfig on construction, keeps a cairo
 * reference to each resulting face, and drops both on destruction.
 */
#include "plot_faces.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

namespace zellog {

namespace {

cairo_font_face_t* face_of(const char* family, int weight) {
  FcPattern* wanted = FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, family, FC_WEIGHT, FcTypeInteger,
                                     weight, static_cast<char*>(nullptr));
  // FcFontMatch expects both substitutions first: they apply configured aliases such as "sans" and
  // fill in unset properties.
  FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
  FcDefaultSubstitute(wanted);
  FcResult result = FcResultNoMatch;
  FcPattern* found = FcFontMatch(nullptr, wanted, &result);
  FcPatternDestroy(wanted);
  // Will point into storage owned by found, so found must outlive its use.
  FcChar8* file = nullptr;
  int index = 0;
  FcPattern* file_only = FcPatternCreate();
  if (found && FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
    // Selects the face inside a collection file; stays 0 if the match carries no index.
    FcPatternGetInteger(found, FC_INDEX, 0, &index);
    FcPatternAddString(file_only, FC_FILE, file);
    FcPatternAddInteger(file_only, FC_INDEX, index);
  } else {
    // A machine without a single font file: cairo's own choice of the family.
    FcPatternAddString(file_only, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  }
  cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(file_only);
  FcPatternDestroy(file_only);
  if (found) FcPatternDestroy(found);
  return face;
}

}  // namespace

PlotFaces::PlotFaces(const char* family)
    : regular_(face_of(family, FC_WEIGHT_REGULAR)), bold_(face_of(family, FC_WEIGHT_BOLD)) {}

PlotFaces::~PlotFaces() {
  // Releases only this object's reference; a cairo context with the face set holds its own.
  cairo_font_face_destroy(regular_);
  cairo_font_face_destroy(bold_);
}

}  // namespace zellog
