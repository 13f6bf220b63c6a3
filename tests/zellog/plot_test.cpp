// The plot: a small log of two view sessions, with a second without frames in the first,
// drawn whole and in part against its golden images; a stretch without frames; the SVG form; the output's
// format and its failures.
#include "zellog/plot.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "zellog/drive.h"
#include "zellog/log_table.h"

namespace {

namespace fs = std::filesystem;

// The log of data/: ecu-sim's drive cycle as the live view logged it, 12 s of a first view
// session (the rows of 8 s to 9.5 s taken out, as when the ECU stops answering for a while)
// and the first 3 s of a second one.
std::vector<zellog::Session> small_drive() {
  std::ifstream in(fs::path(ZEL_TEST_DATA_DIR) / "drive.csv");
  return zellog::read_drive(zellog::read_log_table(in));
}

struct Image {
  explicit Image(const fs::path& path) : surface(cairo_image_surface_create_from_png(path.c_str())) {}
  ~Image() { cairo_surface_destroy(surface); }
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  bool ok() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
  int width() const { return cairo_image_surface_get_width(surface); }
  int height() const { return cairo_image_surface_get_height(surface); }
  // 0xRRGGBB.
  std::uint32_t pixel(int x, int y) const {
    const unsigned char* row =
        cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFFu;
  }
  cairo_surface_t* surface;
};

// The pixels of `a` and `b` whose red, green or blue differ by more than `tolerance`.
long pixels_apart(const Image& a, const Image& b, int tolerance) {
  long apart = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const std::uint32_t p = a.pixel(x, y), q = b.pixel(x, y);
      for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)) >
            tolerance) {
          ++apart;
          break;
        }
    }
  return apart;
}

// The whole log, and a stretch of it across the gap and the second session's start (its time
// scale from 5 s, its value scales from the frames in it).
TEST(Plot, TheSmallLogIsDrawnAsItsGoldenImages) {
  const struct {
    const char* golden;
    zellog::TimeWindow window;
  } cases[] = {{"drive.png", {}}, {"drive-5-to-13.png", {5.0, 13.0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    const fs::path golden = fs::path(ZEL_TEST_GOLDEN_DIR) / c.golden;
    const fs::path drawn = fs::temp_directory_path() / (std::string("zel-log-actual-") + c.golden);
    zellog::plot_drive(small_drive(), "Live view log: drive.csv", drawn, zellog::ImageFormat::png, c.window);
    if (std::getenv("ZEL_UPDATE_GOLDEN") != nullptr) {
      fs::copy_file(drawn, golden, fs::copy_options::overwrite_existing);
      continue;
    }
    const Image expected(golden), actual(drawn);
    ASSERT_TRUE(expected.ok()) << golden << " cannot be read (ZEL_UPDATE_GOLDEN=1 writes it)";
    ASSERT_TRUE(actual.ok());
    ASSERT_EQ(actual.width(), zellog::kPlotWidth);
    ASSERT_EQ(actual.height(), zellog::kPlotHeight);
    ASSERT_EQ(expected.width(), actual.width());
    ASSERT_EQ(expected.height(), actual.height());
    // The text is drawn without hinting from a font every machine has, so the image is the same
    // wherever it is drawn; the tolerance takes up a rasteriser's rounding, not a moved line or
    // a changed label.
    const long apart = pixels_apart(expected, actual, 16);
    EXPECT_LE(apart, 50) << apart << " pixels differ from " << golden << "; the plot drawn is " << drawn;
    if (apart <= 50) fs::remove(drawn);
  }
}

TEST(Plot, AStretchWithoutFramesIsRefusedAndLeavesNoImage) {
  const fs::path drawn = fs::temp_directory_path() / "zel-log-no-frames.png";
  const struct {
    zellog::TimeWindow window;
    const char* why;
  } cases[] = {
      {{8.2, 9.4}, "no frame between 8.2 s and 9.4 s: the log's frames span 0 s to 15 s"},
      {{16.0, std::nullopt}, "no frame from 16 s on: the log's frames span 0 s to 15 s"},
  };
  for (const auto& c : cases) {
    try {
      zellog::plot_drive(small_drive(), "title", drawn, zellog::ImageFormat::png, c.window);
      ADD_FAILURE() << "drawn";
    } catch (const zellog::NoFrames& e) {
      EXPECT_EQ(std::string(e.what()), c.why);
    }
    EXPECT_FALSE(fs::exists(drawn));
  }
}

TEST(Plot, AnSvgIsACompleteDrawingOfThePlotsSize) {
  const fs::path drawn = fs::temp_directory_path() / "zel-log-drive.svg";
  zellog::plot_drive(small_drive(), "Live view log: drive.csv", drawn, zellog::ImageFormat::svg);
  std::ifstream in(drawn);
  std::stringstream text;
  text << in.rdbuf();
  const std::string svg = text.str();
  EXPECT_TRUE(svg.starts_with("<?xml")) << svg.substr(0, 80);
  EXPECT_NE(svg.find("width=\"1200pt\" height=\"900pt\""), std::string::npos);
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
  fs::remove(drawn);
}

TEST(Plot, TheImageFormatComesFromTheNamesExtension) {
  using zellog::ImageFormat;
  const struct {
    const char* name;
    std::optional<ImageFormat> format;
  } cases[] = {
      {"drive.png", ImageFormat::png}, {"DRIVE.PNG", ImageFormat::png}, {"a/b.c/drive.svg", ImageFormat::svg},
      {"drive.pdf", std::nullopt},     {"png", std::nullopt},           {"drive.png.old", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(zellog::image_format(c.name), c.format) << c.name;
}

TEST(Plot, AnImageThatCannotBeWrittenIsNamedWithTheReason) {
  const std::vector<zellog::Session> drive = small_drive();
  const struct {
    std::string path;
    zellog::ImageFormat format;
    const char* reason;
  } cases[] = {
      {"/nonexistent/zel-log-dir/drive.png", zellog::ImageFormat::png, "No such file or directory"},
      {"/dev/full", zellog::ImageFormat::png, "No space left on device"},
      {"/dev/full", zellog::ImageFormat::svg, "No space left on device"},
  };
  const bool have_full_device = fs::exists("/dev/full");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    if (c.path == "/dev/full" && !have_full_device) continue;
    try {
      zellog::plot_drive(drive, "title", c.path, c.format);
      ADD_FAILURE() << "written";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), "cannot write " + c.path + ": " + c.reason);
    }
  }
  EXPECT_EQ(fs::exists("/dev/full"), have_full_device) << "a device is never removed";
}

// Plots into a regular file that may grow to 4 KiB only; ends with 0 when the failure was
// reported with its reason and no part of the image is left.
[[noreturn]] void plot_into_small_room(const fs::path& path) {
  std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
  const rlimit limit{4096, 4096};
  ::setrlimit(RLIMIT_FSIZE, &limit);
  try {
    zellog::plot_drive(small_drive(), "title", path, zellog::ImageFormat::png);
  } catch (const std::runtime_error& e) {
    const bool said = std::string(e.what()) == "cannot write " + path.string() + ": File too large";
    std::exit(said && !fs::exists(path) ? 0 : 2);
  }
  std::exit(3);
}

TEST(Plot, AnImageThatFailsHalfWayIsRemoved) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const fs::path path = fs::temp_directory_path() / "zel-log-small-room.png";
  EXPECT_EXIT(plot_into_small_room(path), ::testing::ExitedWithCode(0), "");
  fs::remove(path);
}

}  // namespace
