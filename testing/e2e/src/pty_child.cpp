/*
 * Runs a program on the slave side of a new pseudo-terminal and keeps the master side for the
 * caller. Failures up to the fork throw; later ones happen in the child and show only as exit
 * status 127 from poll_end. Once poll_end has collected the end, end_ keeps it, and neither
 * send_signal nor the destructor signals the pid again, as the system may have given it to another
 * process.
 */
#include "e2e/pty_child.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "e2e/child_environment.h"

namespace e2e {
namespace {

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

PtyChild::PtyChild(const ChildSpec& spec) {
  // Close-on-exec keeps the master out of the started program; O_NOCTTY keeps the pty from
  // becoming the caller's controlling terminal.
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) fail("posix_openpt");
  char name[128];
  if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0 || ::ptsname_r(master_, name, sizeof name) != 0) {
    ::close(master_);
    fail("pty slave");
  }
  slave_name_ = name;
  // Set before the fork, so the program finds the right size at its first look.
  winsize size{};
  size.ws_row = spec.rows;
  size.ws_col = spec.columns;
  ::ioctl(master_, TIOCSWINSZ, &size);

  // Everything the child needs is built before the fork: after it, only async-signal-safe calls.
  std::vector<std::string> argv_texts{spec.program.string()};
  argv_texts.insert(argv_texts.end(), spec.arguments.begin(), spec.arguments.end());
  // curses believes LINES and COLUMNS over the terminal's own size.
  std::vector<std::string> env_texts = child_environment(spec.environment, {"LINES", "COLUMNS"});
  std::vector<char*> argv = exec_pointers(argv_texts);
  std::vector<char*> envp = exec_pointers(env_texts);
  std::string program = spec.program.string();
  std::string directory = spec.working_directory.string();

  pid_ = ::fork();
  if (pid_ < 0) {
    ::close(master_);
    fail("fork");
  }
  if (pid_ == 0) {
    // A signal mask survives exec: without this the program would start with whatever signals the
    // caller had blocked.
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::setsid();
    // By path, in the child: after setsid it leads a session without a terminal, which TIOCSCTTY
    // requires.
    int slave = ::open(name, O_RDWR);
    if (slave < 0) ::_exit(127);
    ::ioctl(slave, TIOCSCTTY, 0);
    ::dup2(slave, 0);
    ::dup2(slave, 1);
    ::dup2(slave, 2);
    // If the slave already landed on 0, 1 or 2, closing it would take away a standard stream.
    if (slave > 2) ::close(slave);
    if (!directory.empty() && ::chdir(directory.c_str()) != 0) ::_exit(127);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
}

PtyChild::~PtyChild() {
  if (!end_) {
    ::kill(pid_, SIGKILL);
    int status;
    // Waits for the killed child so that no zombie stays behind; only an interrupted wait is
    // repeated.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  ::close(master_);
}

void PtyChild::send_signal(int signal) const {
  if (!end_) ::kill(pid_, signal);
}

std::optional<ChildEnd> PtyChild::poll_end() {
  if (end_) return end_;
  int status;
  // WNOHANG gives 0 while the child runs, so end_ stays empty and the caller can ask again.
  if (::waitpid(pid_, &status, WNOHANG) == pid_) {
    if (WIFSIGNALED(status))
      end_ = ChildEnd{true, WTERMSIG(status)};
    else if (WIFEXITED(status))
      end_ = ChildEnd{false, WEXITSTATUS(status)};
  }
  return end_;
}

std::ostream& operator<<(std::ostream& out, const ChildEnd& end) {
  if (end.by_signal) return out << "signal " << end.code << " (" << ::strsignal(end.code) << ")";
  return out << "exit status " << end.code;
}

// Opens the slave afresh for each look, without making it the caller's controlling terminal;
// nullopt means the open or tcgetattr failed.
std::optional<termios> PtyChild::slave_settings() const {
  int fd = ::open(slave_name_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  termios settings{};
  bool ok = ::tcgetattr(fd, &settings) == 0;
  ::close(fd);
  if (!ok) return std::nullopt;
  return settings;
}

}  // namespace e2e
