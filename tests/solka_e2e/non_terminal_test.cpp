// The configurator started without a terminal on standard input or output (a pipe, a file,
// /dev/null: a launcher, a script): it refuses at once with one line on stderr and status 1,
// writes nothing to its output and leaves the serial device alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

using namespace std::chrono_literals;

// One end of a pseudo-terminal pair, the test holding the master.
struct Pty {
  int master = -1;
  std::string slave;
  Pty() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) throw std::runtime_error("pty");
    slave = ::ptsname(master);
  }
  ~Pty() { ::close(master); }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
  // What has been written to the slave side so far.
  std::string written() const {
    std::string all;
    char buffer[256];
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
      all.append(buffer, static_cast<std::size_t>(n));
    return all;
  }
  termios settings() const {
    int fd = ::open(slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios t{};
    ::tcgetattr(fd, &t);
    ::close(fd);
    return t;
  }
};

enum class End { terminal, dev_null, pipe };

struct Case {
  const char* name;
  End input, output;
};

struct Outcome {
  std::optional<int> status;  // none: still running at the time-out
  std::string out, err;
};

// Runs `program` with its input and output as `c` says (a terminal is `terminal`'s
// slave) and COM1 on `serial`'s slave; stderr is a pipe. Waits for the program to end, up to
// `limit`: its output pipes reach their end when it exits.
Outcome run(const char* program, const Case& c, const Pty& terminal, const Pty& serial,
            std::chrono::milliseconds limit) {
  int out_pipe[2], err_pipe[2], in_pipe[2];
  if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0 ||
      ::pipe2(in_pipe, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe");
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    auto end = [&](End e, int pipe_end) {
      if (e == End::terminal) return ::open(terminal.slave.c_str(), O_RDWR);
      if (e == End::dev_null) return ::open("/dev/null", O_RDWR);
      return pipe_end;
    };
    int in = end(c.input, in_pipe[0]);
    int out = end(c.output, out_pipe[1]);
    ::dup2(in, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err_pipe[1], STDERR_FILENO);
    ::setenv("ZEL_COM1", serial.slave.c_str(), 1);
    ::setenv("ZEL_COM2", "/nonexistent/zel-com2", 1);
    ::setenv("TERM", "xterm", 1);
    ::execl(program, program, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  ::close(in_pipe[0]);
  Outcome result;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* into[2] = {&result.out, &result.err};
  int open_pipes = 2;
  while (open_pipes > 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left <= 0ms || ::poll(fds, 2, static_cast<int>(left.count())) <= 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[256];
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        into[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open_pipes;
      }
    }
  }
  int status = 0;
  if (open_pipes > 0) ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  if (open_pipes == 0 && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  for (pollfd& f : fds)
    if (f.fd >= 0) ::close(f.fd);
  ::close(in_pipe[1]);
  return result;
}

class NotATerminal : public ::testing::TestWithParam<Case> {};

TEST_P(NotATerminal, RefusesAtOnceAndTouchesNothing) {
  const Case& c = GetParam();
  Pty terminal, serial;
  const termios before = serial.settings();
  Outcome r = run(ZEL_CONFIGURATOR, c, terminal, serial, 20s);
  ASSERT_TRUE(r.status) << "still running\n" << r.err;
  EXPECT_EQ(*r.status, 1);
  EXPECT_EQ(r.err,
            std::string(::basename(ZEL_CONFIGURATOR)) + ": standard input and output must be a terminal\n");
  EXPECT_EQ(r.out, "") << "nothing drawn into the output";
  EXPECT_EQ(terminal.written(), "") << "nothing drawn on the terminal";
  EXPECT_EQ(serial.written(), "") << "no probe sent";
  const termios after = serial.settings();
  EXPECT_EQ(after.c_lflag, before.c_lflag) << "the serial device's settings untouched";
  EXPECT_EQ(after.c_cflag, before.c_cflag);
}

INSTANTIATE_TEST_SUITE_P(Cases, NotATerminal,
                         ::testing::Values(Case{"InputFromDevNull", End::dev_null, End::terminal},
                                           Case{"InputFromAPipe", End::pipe, End::terminal},
                                           Case{"OutputIntoAPipe", End::terminal, End::pipe},
                                           Case{"NeitherATerminal", End::pipe, End::dev_null}),
                         [](const auto& p) { return std::string(p.param.name); });

// The refusal is in the build's language.
TEST(NotATerminalInItalian, RefusesInItalian) {
  Pty terminal, serial;
  Outcome r = run(ZEL_CONFIGURATOR_IT, Case{"", End::pipe, End::terminal}, terminal, serial, 20s);
  ASSERT_TRUE(r.status) << "still running\n" << r.err;
  EXPECT_EQ(*r.status, 1);
  EXPECT_EQ(r.err, "configurator_it: l'ingresso e l'uscita standard devono essere un terminale\n");
}

}  // namespace
