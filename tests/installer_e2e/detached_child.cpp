/*
 * Forks and executes a program away from the terminal, then lets a test wait for a condition or
 * for the child's end. Both waits and the destructor go through reap, which stores the end in end_
 * and so keeps a reaped pid from being waited for or killed again. A child that fails before its
 * program runs exits with 126 for the set-up or 127 for execve.
 */
#include "detached_child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "e2e/child_environment.h"
#include "e2e/files.h"

namespace installer_e2e {
namespace {

// The longest sleep between two looks: a condition such as a new file does not wake the poll.
constexpr std::chrono::milliseconds kSlice{20};

}  // namespace

DetachedChild::DetachedChild(const std::filesystem::path& program, const std::filesystem::path& directory,
                             const std::map<std::string, std::string>& environment,
                             const std::filesystem::path& output)
    : out_(output / "stdout"), err_(output / "stderr") {
  // No program under test opens the machine's own serial ports.
  std::map<std::string, std::string> variables = {
      {"ZEL_COM1", "/nonexistent/com1"}, {"ZEL_COM2", "/nonexistent/com2"}, {"LC_ALL", "C.UTF-8"}};
  // The caller's values come last, so a ZEL_COM1 given by a test replaces the default above.
  for (const auto& [name, value] : environment) variables[name] = value;
  std::vector<std::string> env_texts = e2e::child_environment(variables);
  std::vector<char*> envp = e2e::exec_pointers(env_texts);
  // These strings are built before the fork, so that the child has only system calls to make
  // before execve.
  std::string path = program.string(), dir = directory.string(), out = out_.string(), err = err_.string();
  char* argv[] = {path.data(), nullptr};
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid_ == 0) {
    ::setsid();
    int in = ::open("/dev/null", O_RDONLY);
    int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || o < 0 || e < 0 || ::dup2(in, STDIN_FILENO) < 0 || ::dup2(o, STDOUT_FILENO) < 0 ||
        ::dup2(e, STDERR_FILENO) < 0 || ::chdir(dir.c_str()) != 0)
      ::_exit(126);
    ::execve(path.c_str(), argv, envp.data());
    ::_exit(127);
  }
  // A child that has already ended stays a zombie until reap, so the pid still means this child.
  // If the call fails, pidfd_ is negative and wait_until simply sleeps its slices.
  pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
}

DetachedChild::~DetachedChild() {
  // Once end_ is set the system may have given the pid to another process, so the kill is only for
  // a child not yet reaped.
  if (!end_) {
    ::kill(pid_, SIGKILL);
    reap(true);
  }
  if (pidfd_ >= 0) ::close(pidfd_);
}

std::optional<e2e::ChildEnd> DetachedChild::reap(bool wait) {
  if (end_) return end_;
  int status = 0;
  if (::waitpid(pid_, &status, wait ? 0 : WNOHANG) != pid_) return std::nullopt;
  end_ = WIFSIGNALED(status) ? e2e::ChildEnd::killed(WTERMSIG(status))
                             : e2e::ChildEnd::exit_status(WEXITSTATUS(status));
  return end_;
}

bool DetachedChild::wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Tried before the end and the deadline, so even a timeout of zero gets one look.
    if (condition()) return true;
    if (reap(false) || std::chrono::steady_clock::now() >= deadline) return false;
    pollfd ended{pidfd_, POLLIN, 0};
    ::poll(&ended, pidfd_ >= 0 ? 1 : 0, static_cast<int>(kSlice.count()));
  }
}

std::optional<e2e::ChildEnd> DetachedChild::wait_for_end(std::chrono::milliseconds timeout) {
  // The result can be ignored: whichever reap saw the end has stored it in end_, which is still
  // empty after a timeout.
  wait_until([this] { return reap(false).has_value(); }, timeout);
  return end_;
}

std::string DetachedChild::standard_output() const { return e2e::read_file(out_); }
std::string DetachedChild::standard_error() const { return e2e::read_file(err_); }

}  // namespace installer_e2e
