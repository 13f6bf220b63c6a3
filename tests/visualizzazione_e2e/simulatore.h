#pragma once
// The ECU simulator as a child process: started on its own pseudo-terminal, whose slave
// path it prints on its first line; stopped with SIGTERM when the object goes.
#include <sys/types.h>

#include <string>
#include <vector>

class Simulatore {
 public:
  // Starts `programma` with `argomenti`; throws std::runtime_error when it cannot be started
  // or does not print its terminal's path.
  Simulatore(const std::string& programma, const std::vector<std::string>& argomenti);
  ~Simulatore();
  Simulatore(const Simulatore&) = delete;
  Simulatore& operator=(const Simulatore&) = delete;

  const std::string& terminale() const { return terminale_; }

 private:
  pid_t pid_ = -1;
  std::string terminale_;
};
