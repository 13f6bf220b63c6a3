// The launcher's host calls on Linux: /proc for its own place, access(2) for permissions, fork
// and exec for the programs it runs.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "launcher/host.h"

namespace launcher {

namespace fs = std::filesystem;

namespace {

// The signals that end a program, passed on to the configurator while it runs.
constexpr int kPassedOn[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

volatile std::sig_atomic_t running_child = 0;

void pass_on(int signal) {
  if (running_child > 0) ::kill(static_cast<pid_t>(running_child), signal);
}

// argv for execv: the program, then its arguments; the strings live as long as `run`.
std::vector<char*> argument_vector(const ProgramRun& run, const std::string& program) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : run.arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// In the child, between fork and exec: only calls that are safe there. On failure the errno
// goes through `report` (closed on a successful exec) and the child ends.
[[noreturn]] void become(const ProgramRun& run, const std::string& program, std::vector<char*>& argv,
                         int report) {
  for (const auto& [name, value] : run.environment) ::setenv(name.c_str(), value.c_str(), 1);
  if (run.working_directory.empty() || ::chdir(run.working_directory.c_str()) == 0)
    ::execv(program.c_str(), argv.data());
  const int error = errno;
  [[maybe_unused]] ssize_t written = ::write(report, &error, sizeof error);
  ::_exit(127);
}

// The errno the child reported before its exec failed, or 0 once the exec closed the pipe.
int start_error(int report) {
  int error = 0;
  ssize_t n;
  do n = ::read(report, &error, sizeof error);
  while (n < 0 && errno == EINTR);
  ::close(report);
  return n == sizeof error ? error : 0;
}

int exit_status(int status) { return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status); }

class PosixBackground final : public BackgroundProgram {
 public:
  PosixBackground(pid_t pid, int output) : pid_(pid), output_(output) {}
  ~PosixBackground() override {
    ::close(output_);
    ::kill(pid_, SIGTERM);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }

  std::optional<std::string> first_line(std::chrono::milliseconds timeout) override {
    const auto end = std::chrono::steady_clock::now() + timeout;
    std::string line;
    while (true) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd p{output_, POLLIN, 0};
      const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return std::nullopt;
      char c;
      const ssize_t n = ::read(output_, &c, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return std::nullopt;
      if (c == '\n') return line;
      line.push_back(c);
    }
  }

 private:
  pid_t pid_;
  int output_;
};

}  // namespace

fs::path executable_directory() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) throw std::runtime_error("cannot find where this program lies: " + error.message());
  return self.parent_path();
}

Access device_access(const fs::path& path) {
  if (::access(path.c_str(), R_OK | W_OK) == 0) return Access::may_open;
  return errno == EACCES || errno == EPERM || errno == EROFS ? Access::denied : Access::missing;
}

std::optional<int> run_and_wait(const ProgramRun& run, std::string& why) {
  const std::string program = run.program.string();
  std::vector<char*> argv = argument_vector(run, program);
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    why = std::strerror(errno);
    return std::nullopt;
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    why = std::strerror(errno);
    ::close(report[0]);
    ::close(report[1]);
    return std::nullopt;
  }
  if (pid == 0) {
    ::close(report[0]);
    become(run, program, argv, report[1]);
  }
  ::close(report[1]);

  running_child = pid;
  struct sigaction action {
  }, previous[std::size(kPassedOn)];
  action.sa_handler = pass_on;
  sigemptyset(&action.sa_mask);
  for (std::size_t k = 0; k < std::size(kPassedOn); ++k) ::sigaction(kPassedOn[k], &action, &previous[k]);

  const int error = start_error(report[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  running_child = 0;
  for (std::size_t k = 0; k < std::size(kPassedOn); ++k) ::sigaction(kPassedOn[k], &previous[k], nullptr);
  if (error != 0) {
    why = std::strerror(error);
    return std::nullopt;
  }
  return exit_status(status);
}

std::unique_ptr<BackgroundProgram> start_in_background(const ProgramRun& run) {
  const std::string program = run.program.string();
  std::vector<char*> argv = argument_vector(run, program);
  int output[2], report[2];
  if (::pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error(std::strerror(errno));
  if (::pipe2(report, O_CLOEXEC) != 0) {
    ::close(output[0]);
    ::close(output[1]);
    throw std::runtime_error(std::strerror(errno));
  }
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    const int error = errno;
    for (int fd : {output[0], output[1], report[0], report[1]}) ::close(fd);
    throw std::runtime_error(std::strerror(error));
  }
  if (pid == 0) {
    // Stopped should the launcher die without stopping it; out of the terminal's process group,
    // so that the terminal's signals reach the configurator and not it.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(127);
    ::setpgid(0, 0);
    ::dup2(output[1], STDOUT_FILENO);
    const int nothing = ::open("/dev/null", O_RDONLY);
    if (nothing >= 0) ::dup2(nothing, STDIN_FILENO);
    become(run, program, argv, report[1]);
  }
  ::close(output[1]);
  ::close(report[1]);
  if (const int error = start_error(report[0]); error != 0) {
    ::close(output[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    throw std::runtime_error(program + ": " + std::strerror(error));
  }
  return std::make_unique<PosixBackground>(pid, output[0]);
}

}  // namespace launcher

namespace launcher {

std::string program_file_name(const std::string& name) { return name; }

}  // namespace launcher
