#pragma once
// The test rig of the configurator: everything a screen or protocol test needs, on virtual
// time, in one object.
//
//   harness::Rig rig;                       // ECU model on COM1, Italian texts
//   rig.connect();                          // InitBuf .. port search .. handshake
//   rig.keys().type("2");                   // key script (platform::KeyScript)
//   rig.run(DisegnaMenuIniziale);           // or any screen function; see run()
//   EXPECT_EQ(rig.text_at(29, 3, 22), "AUTOREGISTRANTE Z.E.L.");
//   EXPECT_EQ(rig.attr(29, 3), 12);         // light red on black
//   EXPECT_EQ(rig.tones().size(), 0u);
//
// What the rig sets up, and takes down again in reverse order:
// - a platform::VirtualClock, installed as the active clock; `day_start` places virtual
//   time 0 inside a second of the time of day (the port search's time-out counts whole
//   seconds);
// - a platform::MemoryConsole with its key script and tone recorder, installed as the
//   active console;
// - a platform::PcMachine on that clock, each serial port wired as Options::com says: the
//   ECU model (the simulator's in-process peer), a ScriptedPeer the test drives, or nothing
//   (no UART behind the port: every read gives 255);
// - platform::end_program throwing platform::ProgramEnded, so that run() can report exit
//   statuses;
// - the configurator's globals back at their start values: the serial driver unconfigured,
//   recived_byte, num_timeout, pressed, cliente (the build's code), ridotto and
//   con_directory (the build's values, or those of Options), and `testi` set to the
//   catalogue of Options::language.
// At the end the driver is stopped (ChiudiSeriale) and the program cleanups are run.
//
// Timing: nothing waits for real. getch with no key due moves the clock to the next key's
// time; delay() moves it by its length; every port access and every taking of the interrupt
// flag (disable) costs 1 us. A key script that runs dry makes getch throw
// platform::KeysExhausted with a dump of the screen, so a test that forgot a key fails
// instead of hanging.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ecusim/inprocess.h"
#include "harness/scripted_peer.h"
#include "platform/clock.h"
#include "platform/memory_console.h"
#include "platform/pc_machine.h"

struct Catalogo;

namespace harness {

// What is behind a serial port.
enum class Wiring { kNothing, kEcuModel, kScripted };

struct Options {
  std::array<Wiring, 2> com{Wiring::kEcuModel, Wiring::kNothing};
  platform::Micros day_start = 0;
  // The customer code the ECU (model or scripted) identifies itself with; nullopt: the
  // build's own code.
  std::optional<std::uint8_t> ecu_code;
  // The faults the ECU model makes (its requests counted from the handshake's, 1).
  ecusim::FaultPlan ecu_faults;
  // nullopt: the build's values.
  std::optional<std::uint8_t> ridotto;
  std::optional<std::uint8_t> con_directory;
  const Catalogo* language = nullptr;  // nullptr: Italian
};

// A ScriptedPeer on COM1 and nothing behind COM2: the wiring of most link and driver tests.
Options scripted_com1(platform::Micros day_start = 0);

// Where the rig reports a fault it finds in the program under it (a start-up that ended the
// program). Until one is set, the report goes to the standard error and the process aborts;
// the tests' rig (zel_test_harness) sets one that fails the current GoogleTest test.
using FailureReport = void (*)(const std::string& message);
void set_failure_report(FailureReport report);

class Rig {
 public:
  Rig() : Rig(Options{}) {}
  explicit Rig(const Options& options);
  ~Rig();
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  // Runs `screen` (a screen function, or a lambda calling one). Returns nullopt when it
  // returned, or the exit status when it ended the program through platform::end_program.
  std::optional<int> run(const std::function<void()>& screen);
  // The start-up of the program up to the main menu, without drawing it: the connection
  // screen, InitBuf and the driver's set-up, the port search and the identification
  // handshake. Reports a failure (set_failure_report) when the start-up ends the program. The tones and
  // the requests recorded so far are kept.
  void connect();

  // --- time, keys, screen, tones -------------------------------------------------------
  platform::VirtualClock& clock() { return clock_; }
  platform::Micros now() { return clock_.now(); }
  platform::KeyScript& keys() { return console_.keys(); }
  const platform::TextScreen& screen() const { return console_.screen(); }
  std::string row(int y) const { return screen().row_text(y); }
  std::string text_at(int x, int y, int length) const { return screen().text_at(x, y, length); }
  std::uint8_t ch(int x, int y) const { return screen().cell(x, y).ch; }
  std::uint8_t attr(int x, int y) const { return screen().cell(x, y).attr; }
  const std::vector<platform::Tone>& tones() const { return console_.tones(); }
  platform::MemoryConsole& console() { return console_; }

  // --- the machine and the ECU ---------------------------------------------------------
  platform::PcMachine& machine() { return *machine_; }
  // The scripted peer on port `index` (0 COM1, 1 COM2); the port must be wired kScripted.
  ScriptedPeer& peer(int index = 0);
  // The ECU model on port `index` (its memory, the requests it received); the port must be
  // wired kEcuModel.
  ecusim::InProcessEcu& ecu(int index = 0);

 private:
  platform::VirtualClock clock_;
  platform::ScopedClock use_clock_;
  platform::MemoryConsole console_;
  platform::ScopedConsole use_console_;
  std::array<std::unique_ptr<ScriptedPeer>, 2> scripted_;
  std::array<std::unique_ptr<ecusim::InProcessEcu>, 2> models_;
  std::unique_ptr<platform::PcMachine> machine_;
};

}  // namespace harness
