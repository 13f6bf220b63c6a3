#include "e2e/ecu_sim_child.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace e2e {
namespace {

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

void close_if_open(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

EcuSimChild::EcuSimChild(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) fail("pipe");
  errors_ = ::memfd_create("ecu-sim stderr", MFD_CLOEXEC);
  if (errors_ < 0) {
    ::close(out[0]);
    ::close(out[1]);
    fail("memfd_create");
  }

  // Everything the child needs is built before the fork: after it, only async-signal-safe calls.
  std::vector<std::string> texts{program.string()};
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  const pid_t parent = ::getpid();

  pid_ = ::fork();
  if (pid_ < 0) {
    ::close(out[0]);
    ::close(out[1]);
    close_if_open(errors_);
    fail("fork");
  }
  if (pid_ == 0) {
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(127);  // the parent went before the line above
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(errors_, STDERR_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  out_ = out[0];
  ::fcntl(out_, F_SETFL, O_NONBLOCK);
  // Through syscall(): glibc 2.36's <sys/pidfd.h> declares pidfd_open without C linkage.
  pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  if (pidfd_ < 0) {
    const int error = errno;
    ::kill(pid_, SIGKILL);
    reap();
    close_if_open(out_);
    close_if_open(errors_);
    errno = error;
    fail("pidfd_open");
  }
}

EcuSimChild::~EcuSimChild() {
  if (!end_ && !stop(SIGTERM)) {
    ::kill(pid_, SIGKILL);
    reap();
  }
  close_if_open(pidfd_);
  close_if_open(out_);
  close_if_open(errors_);
}

const std::string& EcuSimChild::pty_path(std::chrono::milliseconds timeout) {
  if (!pty_path_) {
    wait_until([this] { return out_ < 0 || stdout_.find('\n') != std::string::npos; },
               std::chrono::steady_clock::now() + timeout);
    const std::size_t newline = stdout_.find('\n');
    if (newline == std::string::npos) {
      pty_path_.emplace();
    } else {
      pty_path_ = stdout_.substr(0, newline);
      pty_line_ = newline + 1;
    }
  }
  return *pty_path_;
}

std::string EcuSimChild::output() {
  // Once the simulator has ended, all it wrote is in the pipe: reading what is there reads it all.
  read_output();
  return stdout_.substr(pty_line_);
}

std::string EcuSimChild::errors() const {
  std::string text;
  char buffer[4096];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(errors_, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
    at += n;
  }
}

void EcuSimChild::send_signal(int signal) const {
  if (!end_) ::kill(pid_, signal);
}

std::optional<ChildEnd> EcuSimChild::wait_for_end(std::chrono::milliseconds timeout) {
  wait_until([this] { return end_.has_value(); }, std::chrono::steady_clock::now() + timeout);
  return end_;
}

std::optional<ChildEnd> EcuSimChild::stop(int signal, std::chrono::milliseconds timeout) {
  send_signal(signal);
  return wait_for_end(timeout);
}

template <typename Done>
void EcuSimChild::wait_until(Done done, Deadline deadline) {
  while (!done()) {
    pollfd watched[2];
    nfds_t count = 0;
    if (!end_) watched[count++] = {pidfd_, POLLIN, 0};
    if (out_ >= 0) watched[count++] = {out_, POLLIN, 0};
    if (count == 0) return;  // ended, and its output read to the end: nothing more can happen
    // Rounded up, so that the wait never gives up before its deadline; a deadline already
    // passed still looks once.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    const int wait = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
    if (::poll(watched, count, wait) < 0 && errno != EINTR) return;
    for (nfds_t i = 0; i < count; ++i) {
      if (watched[i].revents == 0) continue;
      if (watched[i].fd == pidfd_)
        reap();
      else
        read_output();
    }
    if (wait == 0) return;
  }
}

void EcuSimChild::read_output() {
  char buffer[4096];
  while (out_ >= 0) {
    const ssize_t n = ::read(out_, buffer, sizeof buffer);
    if (n > 0) {
      stdout_.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0) {
      close_if_open(out_);
    } else if (errno != EINTR) {
      if (errno != EAGAIN) close_if_open(out_);
      return;
    }
  }
}

void EcuSimChild::reap() {
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0) {
    // Another wait took it (or SIGCHLD is ignored): its end is lost, and the test is wrong.
    if (errno != EINTR) fail("waiting for " + std::to_string(pid_));
  }
  end_ =
      WIFSIGNALED(status) ? ChildEnd::killed(WTERMSIG(status)) : ChildEnd::exit_status(WEXITSTATUS(status));
}

}  // namespace e2e
