#include "bench/ecu_under_test.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace bench {

EcuUnderTest::EcuUnderTest(const std::vector<std::string>& options) {
  if (const char* reaction = std::getenv("BENCH_ECU_REACTION_US")) reaction_ = std::atof(reaction) * 1e-6;
  if (const char* port = std::getenv("BENCH_ECU_PORT"); port && *port) {
    port_ = port;
    description_ = port_;
    return;
  }
  const char* named = std::getenv("ZEL_ECU_SIM");
  const std::string program = named && *named ? named : ZEL_ECU_SIM;
  description_ = program;
  std::vector<std::string> arguments{program, "--paced", "--baud", "4800"};
  arguments.insert(arguments.end(), options.begin(), options.end());

  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  FILE* output = fdopen(out[0], "r");
  char line[256] = {};
  const bool got = output != nullptr && std::fgets(line, sizeof line, output) != nullptr;
  if (output) std::fclose(output);
  port_ = line;
  while (!port_.empty() && (port_.back() == '\n' || port_.back() == '\r')) port_.pop_back();
  if (!got || port_.empty()) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    throw std::runtime_error(program + " printed no terminal path");
  }
}

EcuUnderTest::~EcuUnderTest() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

}  // namespace bench
