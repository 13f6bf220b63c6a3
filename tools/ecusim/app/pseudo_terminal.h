#pragma once
// The pseudo-terminal the simulator serves on. The PC side opens the slave; the simulator
// reads and writes the master. The simulator keeps a slave descriptor of its own open, so
// that the master does not see a hang-up (POLLHUP, EIO) while no client has the slave
// open, for instance between two runs of the configurator.
#include <string>

namespace ecusim::app {

class PseudoTerminal {
 public:
  // Throws std::runtime_error with the reason when the terminal cannot be made.
  PseudoTerminal();
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  int master() const { return master_; }
  const std::string& slave_path() const { return slave_path_; }

  // Makes `path` a symbolic link to the slave side. An old symbolic link there is replaced,
  // unless it leads to a terminal that is still there (another simulator's line): that is
  // refused, and so is anything that is not a symbolic link. The link is removed with the
  // terminal, if it is still this terminal's.
  void link(const std::string& path);

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slave_path_;
  std::string link_;
};

}  // namespace ecusim::app
