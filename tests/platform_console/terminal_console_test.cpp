// The terminal console for real: terminal_probe runs on a pseudo-terminal, the test sends
// keys and reads what reaches the terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The characters a terminal would show, without escape sequences and control codes.
std::string printable(const std::string& raw) {
  std::string text;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    char ch = raw[i];
    if (ch != '\x1b') {
      if (static_cast<unsigned char>(ch) >= ' ') text += ch;
      continue;
    }
    if (++i >= raw.size()) break;
    if (raw[i] == '[') {  // control sequence: parameters up to a final byte
      while (++i < raw.size() && (raw[i] < '@' || raw[i] > '~')) {
      }
    } else if (raw[i] == '(' || raw[i] == ')') {
      ++i;  // character set designation
    }
  }
  return text;
}

// The numbers among the words of what the terminal showed: the key codes the probe printed.
std::vector<int> codes_shown(const std::string& raw) {
  std::istringstream shown(printable(raw));
  std::vector<int> codes;
  for (std::string word; shown >> word;) {
    if (!word.empty() && std::isdigit(static_cast<unsigned char>(word[0]))) codes.push_back(std::stoi(word));
  }
  return codes;
}

class TerminalProbe {
 public:
  // `waiting` is how the probe waits for a key: "getch", or "poll" for a kbhit loop.
  TerminalProbe(unsigned short rows, unsigned short columns, bool ignore_hang_up = false,
                const char* waiting = "getch") {
    winsize size{};
    size.ws_row = rows;
    size.ws_col = columns;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      setenv("TERM", "xterm-256color", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      if (ignore_hang_up) signal(SIGHUP, SIG_IGN);
      execl(TERMINAL_PROBE, TERMINAL_PROBE, waiting, static_cast<char*>(nullptr));
      _exit(127);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~TerminalProbe() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  TerminalProbe(const TerminalProbe&) = delete;
  TerminalProbe& operator=(const TerminalProbe&) = delete;

  bool started() const { return pid_ > 0 && master_ >= 0; }
  void send(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }
  void resize(unsigned short rows, unsigned short columns) {
    winsize size{};
    size.ws_row = rows;
    size.ws_col = columns;
    ioctl(master_, TIOCSWINSZ, &size);
    kill(pid_, SIGWINCH);
  }
  // Holds the probe still (returns once it has stopped), and lets it go on.
  void stop() {
    kill(pid_, SIGSTOP);
    int status = 0;
    waitpid(pid_, &status, WUNTRACED);
  }
  void resume() { kill(pid_, SIGCONT); }
  // Waits until the terminal holds `bytes` bytes of input for the probe; false after 5 s.
  bool wait_for_input(std::size_t bytes) {
    int slave = open(ptsname(master_), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave < 0) return false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int queued = 0;
    while (ioctl(slave, FIONREAD, &queued) == 0 && static_cast<std::size_t>(queued) < bytes &&
           std::chrono::steady_clock::now() < deadline) {
      poll(nullptr, 0, 1);
    }
    close(slave);
    return static_cast<std::size_t>(queued) >= bytes;
  }

  // Reads the terminal output until `text` has appeared in it (escape sequences and
  // control codes left out) after the first `from` bytes; false after 5 s.
  bool wait_for(const std::string& text, std::size_t from = 0) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (printable(output_.substr(from)).find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline || !drain(20)) return false;
    }
    return true;
  }
  // The same for raw bytes (control codes included), after the first `from` bytes.
  bool wait_for_bytes(const std::string& bytes, std::size_t from = 0) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (output_.find(bytes, from) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline || !drain(20)) return false;
    }
    return true;
  }
  // Takes what the terminal has written, waiting up to `ms` for it. False once it hung up.
  bool drain(int ms) {
    pollfd ready{master_, POLLIN, 0};
    if (poll(&ready, 1, ms) <= 0) return true;
    char buffer[4096];
    ssize_t got = read(master_, buffer, sizeof buffer);
    if (got > 0) output_.append(buffer, static_cast<std::size_t>(got));
    return got > 0 || !(ready.revents & POLLHUP);
  }
  // After the probe has ended: takes everything still buffered in the pty, until it hangs up
  // or stays quiet.
  void drain_rest() {
    if (master_ < 0) return;
    for (std::size_t before = output_.size(); drain(50) && output_.size() != before;) before = output_.size();
  }
  const std::string& output() const { return output_; }

  // Exit status, or 128 + the signal that ended the probe; -1 if it did not end in 5 s.
  int wait_for_end() {
    for (int i = 0; i < 500; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        drain_rest();  // what the probe wrote just before it ended may still be in the pty
        return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
      }
      if (master_ >= 0) drain(10);  // the probe must not block on a full terminal
      usleep(10'000);
    }
    return -1;
  }
  pid_t pid() const { return pid_; }
  int master() const { return master_; }
  void close_master() {
    close(master_);
    master_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  bool reaped_ = false;
  std::string output_;
};

// Both ways of waiting for a key: a blocking getch, and the live view's kbhit loop.
class TerminalConsoleWaiting : public testing::TestWithParam<const char*> {};
INSTANTIATE_TEST_SUITE_P(Waits, TerminalConsoleWaiting, testing::Values("getch", "poll"));

TEST_P(TerminalConsoleWaiting, KeysReachTheProgramAsDosCodes) {
  TerminalProbe probe(25, 80, false, GetParam());
  ASSERT_TRUE(probe.started());
  ASSERT_TRUE(probe.wait_for("READY"));
  const std::pair<const char*, const char*> keys[] = {
      {"\x1b[A", "codes 0 72."},  // the normal and the keypad form of the arrows
      {"\x1bOB", "codes 0 80."},  {"\x1bOP", "codes 0 59."}, {"\x1b[3~", "codes 0 83."},
      {"\x1b[5~", "codes 0 73."}, {"\x1b[H", "codes 0 71."}, {"\x7f", "codes 8."},
      {"\b", "codes 8."},         {"\r", "codes 13."},       {"\x1b", "codes 27."},
      {"z", "codes 122."},
  };
  for (const auto& [sent, shown] : keys) {
    std::size_t from = probe.output().size();
    probe.send(sent);
    EXPECT_TRUE(probe.wait_for(shown, from)) << "sent " << testing::PrintToString(std::string(sent));
  }
  probe.send("q");
  EXPECT_EQ(probe.wait_for_end(), 0);
}

TEST(TerminalConsole, EachToneRingsTheBellOnce) {
  TerminalProbe probe(25, 80);
  ASSERT_TRUE(probe.wait_for("READY"));
  std::size_t from = probe.output().size();
  probe.send("b");
  ASSERT_TRUE(probe.wait_for("TONES DONE", from));
  std::string during = probe.output().substr(from);
  EXPECT_EQ(std::count(during.begin(), during.end(), '\a'), 2);
}

TEST_P(TerminalConsoleWaiting, KeysSentTogetherArriveInOrder) {
  TerminalProbe probe(25, 80, false, GetParam());
  ASSERT_TRUE(probe.wait_for("READY"));
  // An ESC followed by keys that make no sequence with it: curses reads them ahead.
  std::size_t from = probe.output().size();
  probe.send("a\x1b[Bbc\x1b\x1bz");
  ASSERT_TRUE(probe.wait_for("122.", from));
  // The probe puts the codes of keys that are already waiting on one row: the order of all
  // codes shown is the order the keys arrived in.
  EXPECT_EQ(codes_shown(probe.output().substr(from)), (std::vector<int>{97, 0, 80, 98, 99, 27, 27, 122}));
  probe.send("q");
  EXPECT_EQ(probe.wait_for_end(), 0);
}

TEST_P(TerminalConsoleWaiting, KeysTypedWhileTheKeyboardBufferIsFullAreLost) {
  TerminalProbe probe(25, 80, false, GetParam());
  ASSERT_TRUE(probe.wait_for("READY"));
  // Twenty keys reach the terminal while the program is held. The buffer takes fifteen: the
  // first letter, nine arrows (an extended key is one key of the fifteen) and five letters.
  std::string keys = "a";
  for (int i = 0; i < 9; ++i) keys += "\x1b[A";
  keys += "bcdefghijk";
  probe.stop();
  std::size_t from = probe.output().size();
  probe.send(keys);
  ASSERT_TRUE(probe.wait_for_input(keys.size()));
  probe.resume();
  ASSERT_TRUE(probe.wait_for("102.", from));
  // With the buffer read empty, keys are taken again.
  probe.send("q");
  EXPECT_EQ(probe.wait_for_end(), 0);
  std::vector<int> expected{97};
  for (int i = 0; i < 9; ++i) expected.insert(expected.end(), {0, 72});
  expected.insert(expected.end(), {98, 99, 100, 101, 102, 113});
  EXPECT_EQ(codes_shown(probe.output().substr(from)), expected);
}

// A resize in each way the program waits: a blocking getch, the live view's kbhit loop and
// a long delay.
class TerminalConsoleResize : public testing::TestWithParam<const char*> {};
INSTANTIATE_TEST_SUITE_P(Waits, TerminalConsoleResize, testing::Values("getch", "poll", "pause"));

TEST_P(TerminalConsoleResize, TheNoticeComesAndGoesAtOnceAndTheWholeScreenIsRepainted) {
  TerminalProbe probe(25, 80, false, GetParam());
  ASSERT_TRUE(probe.wait_for("READY"));
  std::size_t from = probe.output().size();
  probe.resize(20, 70);
  EXPECT_TRUE(probe.wait_for("Terminal too small: 80 x 25 needed, now 70 x 20.", from));
  from = probe.output().size();
  probe.resize(25, 80);
  EXPECT_TRUE(probe.wait_for("READY", from));
  // Shrunk and grown back before the program could look: the size is the same as before, but
  // the terminal may have lost what it showed, so the screen is drawn again whole.
  probe.stop();
  probe.resize(20, 70);
  probe.resize(25, 80);
  from = probe.output().size();
  probe.resume();
  EXPECT_TRUE(probe.wait_for("READY", from));
}

TEST_P(TerminalConsoleWaiting, SmallTerminalShowsANoticeUntilItIsLargeEnough) {
  TerminalProbe probe(20, 60, false, GetParam());
  ASSERT_TRUE(probe.wait_for("Terminal too small: 80 x 25 needed, now 60 x 20."));
  EXPECT_EQ(probe.output().find("READY"), std::string::npos);
  // A key typed meanwhile is refused with the bell: it never reaches the program.
  std::size_t from = probe.output().size();
  probe.send("x");
  ASSERT_TRUE(probe.wait_for_bytes("\a", from));
  from = probe.output().size();
  probe.resize(30, 100);
  EXPECT_TRUE(probe.wait_for("READY", from));
  probe.send("y");
  EXPECT_TRUE(probe.wait_for("codes 121.", from));
  EXPECT_EQ(printable(probe.output()).find("codes 120."), std::string::npos);
}

// On a terminal narrower than the notice, the notice is broken at its blanks into lines that
// fit, and only as many as the terminal has rows are shown.
TEST(TerminalConsole, TheNoticeIsBrokenIntoLinesThatFitTheTerminal) {
  TerminalProbe probe(2, 20);
  ASSERT_TRUE(probe.wait_for("Terminal too small:"));
  ASSERT_TRUE(probe.wait_for("80 x 25 needed, now"));
  probe.drain(100);
  // Row by row: the third line ("20 x 2.") has no row to go on.
  EXPECT_EQ(printable(probe.output()).find("20 x 2."), std::string::npos);
  std::size_t from = probe.output().size();
  probe.resize(3, 20);
  EXPECT_TRUE(probe.wait_for("Terminal too small:", from));
  EXPECT_TRUE(probe.wait_for("20 x 3.", from));
}

TEST(TerminalConsole, FatalSignalRestoresTheTerminalAndEndsWithTheSignal) {
  TerminalProbe probe(25, 80);
  ASSERT_TRUE(probe.wait_for("READY"));
  termios during{};
  ASSERT_EQ(tcgetattr(probe.master(), &during), 0);
  EXPECT_FALSE(during.c_lflag & ECHO);
  std::size_t from = probe.output().size();
  kill(probe.pid(), SIGTERM);
  EXPECT_EQ(probe.wait_for_end(), 128 + SIGTERM);
  termios after{};
  ASSERT_EQ(tcgetattr(probe.master(), &after), 0);
  EXPECT_TRUE(after.c_lflag & ECHO);
  EXPECT_TRUE(after.c_lflag & ICANON);
  std::string restore = probe.output().substr(from);
  EXPECT_NE(restore.find("\x1b[?1049l"), std::string::npos) << "alternate screen left";
  EXPECT_NE(restore.find("\x1b[?25h"), std::string::npos) << "cursor shown";
}

TEST(TerminalConsole, HangUpWhileWaitingForAKeyEndsWithStatusOne) {
  // Started with the hang-up signal ignored, the probe meets the hang-up as a failed read.
  TerminalProbe probe(25, 80, true);
  ASSERT_TRUE(probe.wait_for("READY"));
  probe.close_master();
  EXPECT_EQ(probe.wait_for_end(), 1);
}

}  // namespace
