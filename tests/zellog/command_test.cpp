// The zel-log command line: its manual, a bad command line (status 2), a log it refuses or a
// file it cannot read (status 1, the file and line named), and a plot written (status 0).
#include "command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scratch/folder.h"

namespace {

namespace fs = std::filesystem;

// Runs the command in process: tests pass run() the arguments without the program name and get
// back the exit status with the text of both output streams. The tests that need files use a
// fixture that writes small logs into a scratch folder. Error texts are compared whole, so a
// change of wording in the command shows up here, and images are checked by whether they exist or
// by their first bytes.
struct Outcome {
  int status;
  std::string out, err;
};

Outcome run(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = zellog::run_command(args, out, err);
  return {status, out.str(), err.str()};
}

TEST(Command, HelpPrintsTheManual) {
  // "plot --help" names neither a log nor an image, so the request for help has to win over the
  // checks for those.
  for (const auto& args : std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"plot", "--help"}}) {
    const Outcome o = run(args);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, zellog::manual());
    EXPECT_EQ(o.err, "");
  }
  EXPECT_TRUE(zellog::manual().starts_with("NAME\n    zel-log - "));
}

TEST(Command, ABadCommandLineSaysWhatIsWrongAndEndsWithStatus2) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{}, "name a command: plot"},
      {{"draw", "a.csv"}, "unknown command draw"},
      {{"plot"}, "name the log to plot"},
      {{"plot", "a.csv"}, "name the image to write with -o FILE.png or -o FILE.svg"},
      {{"plot", "a.csv", "-o"}, "-o needs the name of the image to write"},
      {{"plot", "a.csv", "--output", "a.pdf"}, "a.pdf: the image's name must end in .png or .svg"},
      {{"plot", "a.csv", "b.csv", "-o", "a.png"}, "one log at a time: a.csv and b.csv"},
      {{"plot", "--colour", "a.csv", "-o", "a.png"}, "unknown option --colour"},
      {{"plot", "a.csv", "-o", "a.png", "--from"}, "--from needs a time in seconds"},
      {{"plot", "a.csv", "-o", "a.png", "--to", "-3"}, "--to takes a time in seconds, 0 or more, not \"-3\""},
      {{"plot", "a.csv", "-o", "a.png", "--from", "2s"},
       "--from takes a time in seconds, 0 or more, not \"2s\""},
      {{"plot", "a.csv", "-o", "a.png", "--from", "inf"},
       "--from takes a time in seconds, 0 or more, not \"inf\""},
      {{"plot", "a.csv", "-o", "a.png", "--from", "5", "--to", "5"}, "--from must come before --to"},
  };
  // The test creates none of the logs named, so status 2 rather than 1 also shows that the
  // arguments are judged before a log is opened. In the "--to -3" case the word after the option
  // is taken as its value, not as another option.
  for (const auto& c : cases) {
    const Outcome o = run(c.args);
    EXPECT_EQ(o.status, 2) << c.message;
    EXPECT_EQ(o.err, std::string("zel-log: ") + c.message + "\nTry 'zel-log --help'.\n");
    EXPECT_EQ(o.out, "");
  }
}

class CommandFiles : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& text) {
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the log
    // is complete before its path is handed to the command.
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  }
  // A folder of each test's own: ctest runs the tests side by side.
  const scratch::Folder scratch_{"zel-log"};
  // Must stay declared after scratch_, since members are initialised in order of declaration and
  // this one reads it.
  const fs::path dir = scratch_.path();
};

TEST_F(CommandFiles, ALogThatCannotBeReadOrIsRefusedIsNamedWithItsLineAndEndsWithStatus1) {
  const std::string bad = write("bad.csv", "time_ms,rpm,lambda_v,tps_v\n40,900,0.84,0.49\n80,x,0.84,0.49\n");
  const std::string empty = write("empty.csv", "");
  const std::string missing = (dir / "missing.csv").string();
  const struct {
    std::string log;
    std::string err;
  } cases[] = {
      {bad, "zel-log: " + bad + ":3: rpm is \"x\", not a number\n"},
      {empty, "zel-log: " + empty + ": the file is empty\n"},
      {missing, "zel-log: " + missing + ": No such file or directory\n"},
      {dir.string(), "zel-log: " + dir.string() + ": is a directory\n"},
  };
  for (const auto& c : cases) {
    // The image path is writable and its ending accepted, so the log alone can cause the failure.
    const Outcome o = run({"plot", c.log, "-o", (dir / "out.png").string()});
    EXPECT_EQ(o.status, 1) << c.log;
    EXPECT_EQ(o.err, c.err);
    EXPECT_FALSE(fs::exists(dir / "out.png")) << "no image for a refused log";
  }
  const Outcome o = run({"plot", bad, "-o", "/nonexistent/zel-log-dir/out.png"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "zel-log: " + bad + ":3: rpm is \"x\", not a number\n") << "the log is read first";
}

TEST_F(CommandFiles, AGoodLogIsPlottedInTheFormatTheImagesNameAsksFor) {
  const std::string log =
      write("drive.csv", "time_ms,rpm,lambda_v,tps_v\n40,900,0.84,0.49\n80,1000,0.5,0.6\n");
  // The upper-case ending shows that the format is chosen without regard to case.
  for (const char* name : {"drive.png", "drive.SVG"}) {
    const fs::path image = dir / name;
    const Outcome o = run({"plot", log, "-o", image.string()});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    std::ifstream in(image, std::ios::binary);
    // Five zero bytes to begin with: if the image is missing or shorter, some stay zero and the
    // comparison fails. Both expected beginnings are five bytes long.
    std::string start(5, '\0');
    in.read(start.data(), 5);
    EXPECT_EQ(start, std::string(name).ends_with("png") ? "\x89PNG\r" : "<?xml") << name;
  }
  // The log is good here, so the failure comes from opening the image and carries the system's
  // reason.
  const Outcome o = run({"plot", log, "-o", "/nonexistent/zel-log-dir/out.png"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "zel-log: cannot write /nonexistent/zel-log-dir/out.png: No such file or directory\n");

  // The frames lie at 0.04 s and 0.08 s; only the second falls between 0.05 and 0.1, so a single
  // frame is enough for a plot.
  const Outcome stretch =
      run({"plot", log, "-o", (dir / "part.png").string(), "--from", "0.05", "--to", "0.1"});
  EXPECT_EQ(stretch.status, 0) << stretch.err;
  // 0.5 s lies past the last frame at 0.08 s. The option itself is valid, so this ends with status
  // 1, not 2, and without the hint about --help.
  const Outcome empty = run({"plot", log, "-o", (dir / "none.png").string(), "--from", "0.5"});
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.err, "zel-log: " + log + ": no frame from 0.5 s on: the log's frames span 0 s to 0.08 s\n");
  EXPECT_FALSE(fs::exists(dir / "none.png"));
}

}  // namespace
