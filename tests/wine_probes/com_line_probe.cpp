// A COM port's line driven from commands on standard input, one a line, with one answer a
// line on standard output, after "probe: ": the Windows side of the tests that play the far end of the port
// on a Linux pseudo-terminal (a Wine prefix maps the port to it).
//
//   open NAME                     open  |  error WHAT
//   apply BAUD BITS PARITY STOP   ok
//   modem DTR RTS                 modem 1|0   (whether the port has modem lines)
//   write HEX...                  ok
//   read COUNT MS                 read HEX@US...  (each byte, and when it was handed over, in
//                                 microseconds after the first)  |  timeout HEX@US...
//   close                         ok
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/com_line.h"

namespace {

using Steady = std::chrono::steady_clock;

struct Received {
  std::uint8_t byte;
  Steady::time_point when;
};

class Probe {
 public:
  std::string run(const std::string& command_line) {
    std::istringstream words(command_line);
    std::string command;
    words >> command;
    if (command == "open") return open(words);
    if (command == "close") {
      line_.reset();
      return "ok";
    }
    if (!line_) return "error no port open";
    if (command == "apply") {
      platform::LineSettings settings;
      words >> settings.baud >> settings.data_bits >> settings.parity >> settings.stop_bits;
      line_->apply(settings);
      return "ok";
    }
    if (command == "modem") {
      int dtr = 0, rts = 0;
      words >> dtr >> rts;
      line_->set_modem_lines(dtr != 0, rts != 0);
      return std::string("modem ") + (line_->has_modem_lines() ? "1" : "0");
    }
    if (command == "write") {
      unsigned byte = 0;
      while (words >> std::hex >> byte) line_->write(static_cast<std::uint8_t>(byte));
      return "ok";
    }
    if (command == "read") {
      std::size_t count = 0;
      long limit_ms = 0;
      words >> count >> limit_ms;
      return read(count, std::chrono::milliseconds(limit_ms));
    }
    return "error unknown command " + command;
  }

 private:
  std::string open(std::istream& words) {
    std::string name;
    words >> name;
    line_.reset();
    try {
      line_ = std::make_unique<platform::ComLine>(name);
    } catch (const std::system_error& e) {
      return std::string("error ") + e.what();
    }
    {
      std::lock_guard lock(mutex_);
      received_.clear();
    }
    line_->set_receiver([this](std::uint8_t byte, std::uint8_t) {
      std::lock_guard lock(mutex_);
      received_.push_back({byte, Steady::now()});
      arrived_.notify_all();
    });
    return "open";
  }

  std::string read(std::size_t count, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    bool got = arrived_.wait_for(lock, limit, [&] { return received_.size() >= count; });
    std::string answer = got ? "read" : "timeout";
    std::size_t taken = std::min(count, received_.size());
    for (std::size_t i = 0; i < taken; ++i) {
      auto after =
          std::chrono::duration_cast<std::chrono::microseconds>(received_[i].when - received_[0].when);
      char item[32];
      std::snprintf(item, sizeof item, " %02x@%lld", received_[i].byte,
                    static_cast<long long>(after.count()));
      answer += item;
    }
    received_.erase(received_.begin(), received_.begin() + static_cast<std::ptrdiff_t>(taken));
    return answer;
  }

  std::unique_ptr<platform::ComLine> line_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<Received> received_;
};

}  // namespace

int main() {
  Probe probe;
  std::string command_line;
  while (std::getline(std::cin, command_line)) {
    if (!command_line.empty() && command_line.back() == '\r') command_line.pop_back();
    // Marked, so that what else reaches the output (Wine's own reports) is told apart.
    std::cout << "probe: " << probe.run(command_line) << std::endl;
  }
  return 0;
}
