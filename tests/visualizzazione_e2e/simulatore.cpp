/*
 * Runs a program as a child with its standard output on a pipe, keeps the first line it prints as
 * the terminal path, and ends and reaps it on destruction.
 */
#include "simulatore.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

Simulatore::Simulatore(const std::string& programma, const std::vector<std::string>& argomenti) {
  int uscita[2];
  if (pipe(uscita) != 0) throw std::runtime_error("pipe");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    dup2(uscita[1], STDOUT_FILENO);
    close(uscita[0]);
    close(uscita[1]);
    std::vector<char*> argv{const_cast<char*>(programma.c_str())};
    for (const std::string& a : argomenti) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(programma.c_str(), argv.data());
    _exit(127);
  }
  // The parent's copy of the write end has to go, or fgets would never see end of file when the
  // child dies without printing.
  close(uscita[1]);
  FILE* testo = fdopen(uscita[0], "r");
  char riga[256] = {};
  const bool letta = testo != nullptr && std::fgets(riga, sizeof riga, testo) != nullptr;
  if (testo != nullptr) std::fclose(testo);
  terminale_ = riga;
  while (!terminale_.empty() && (terminale_.back() == '\n' || terminale_.back() == '\r'))
    terminale_.pop_back();
  // The destructor does not run when a constructor throws, so the child is killed and reaped here.
  if (!letta || terminale_.empty()) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    throw std::runtime_error("the simulator printed no terminal path");
  }
}

Simulatore::~Simulatore() {
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}
