#include "pseudo_terminal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace ecusim::app {

namespace {

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Where a symbolic link leads, or empty when it is none.
std::string link_target(const std::string& path) {
  char target[PATH_MAX];
  ssize_t n = ::readlink(path.c_str(), target, sizeof target);
  return n < 0 ? std::string() : std::string(target, static_cast<std::size_t>(n));
}

// A link that leads to a terminal still there is live: another simulator serves on it (or
// a terminal took its number over); either way it is not ours to take. A link left behind
// by a simulator that was killed leads nowhere, as a pty's slave goes with its master.
bool leads_to_a_terminal(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

}  // namespace

PseudoTerminal::PseudoTerminal() {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) fail("cannot open a pseudo-terminal");
  if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
    ::close(master_);
    fail("cannot unlock the pseudo-terminal");
  }
  const char* name = ::ptsname(master_);
  if (!name) {
    ::close(master_);
    fail("cannot name the pseudo-terminal");
  }
  slave_path_ = name;
  slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) {
    ::close(master_);
    fail("cannot open " + slave_path_);
  }
  // A pty slave starts in cooked mode (echo, line editing, CR/LF translation): make it a
  // plain 8-bit line before any byte crosses it.
  termios t{};
  if (::tcgetattr(slave_, &t) == 0) {
    ::cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    ::cfsetispeed(&t, B4800);
    ::cfsetospeed(&t, B4800);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    ::tcsetattr(slave_, TCSANOW, &t);
  }
  int flags = ::fcntl(master_, F_GETFL);
  ::fcntl(master_, F_SETFL, flags | O_NONBLOCK);
}

PseudoTerminal::~PseudoTerminal() {
  // Only while it is still ours: someone may have put another link in its place.
  if (!link_.empty() && link_target(link_) == slave_path_) ::unlink(link_.c_str());
  ::close(slave_);
  ::close(master_);
}

void PseudoTerminal::link(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISLNK(st.st_mode))
      throw std::runtime_error("cannot link " + path + ": it exists and is not a symbolic link");
    if (leads_to_a_terminal(path))
      throw std::runtime_error("cannot link " + path + ": it links to " + link_target(path) +
                               ", a terminal still in use (another simulator's?)");
    if (::unlink(path.c_str()) != 0) fail("cannot replace " + path);
  }
  if (::symlink(slave_path_.c_str(), path.c_str()) != 0) fail("cannot link " + path);
  link_ = path;
}

}  // namespace ecusim::app
