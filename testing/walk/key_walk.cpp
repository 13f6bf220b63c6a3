#include "walk/key_walk.h"

#include <stdlib.h>

#include <array>
#include <cstring>
#include <deque>
#include <exception>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "configurator/solka.h"
#include "ecusim/memory.h"
#include "ecusim/trace.h"
#include "harness/rig.h"
#include "messages/catalogo.h"
#include "password_di_prova.h"
#include "platform/console.h"
#include "platform/dosfiles.h"
#include "platform/program.h"
#include "walk/ecu_limits.h"

namespace walk {

namespace {

using platform::Micros;
namespace scan = platform::scan;

constexpr Micros kMs = 1000;
// The program takes no key for this long: it hangs.
constexpr Micros kHang = 600'000 * kMs;
constexpr std::size_t kRecentKeys = 24;  // keys shown with a finding

// Codes the console delivers: 1 to 126 but the line feed (which arrives as ENTER), and the
// extended keys.
constexpr int kEnter = 13, kEsc = 27, kBackspace = 8, kSpace = 32;
constexpr int kExtendedKeys[] = {scan::kUp,     scan::kDown,   scan::kLeft,     scan::kRight,  scan::kHome,
                                 scan::kEnd,    scan::kPageUp, scan::kPageDown, scan::kInsert, scan::kDelete,
                                 scan::kF1,     scan::kF1 + 1, scan::kF1 + 2,   scan::kF1 + 3, scan::kF1 + 4,
                                 scan::kF1 + 5, scan::kF1 + 6, scan::kF1 + 7,   scan::kF1 + 8, scan::kF1 + 9,
                                 scan::kF11,    scan::kF12};

// What a screen that asks for typing often gets: numbers about the rows' limits, numbers
// far beyond them, fractions, signs, and text that is no number at all.
constexpr const char* kNumbers[] = {
    "0",    "1",    "2",    "5",     "19",   "20",     "25",    "26",    "92",   "93",   "100",  "101",
    "127",  "128",  "240",  "241",   "254",  "255",    "256",   "300",   "1000", "1199", "1200", "1275",
    "1305", "1306", "3000", "5000",  "9999", "999999", "0.01",  "0.02",  "0.04", "0.3",  "0.5",  "0.6",
    "1.5",  "2.5",  "4.99", "5",     "5.1",  "5.11",   "5.12",  "10.24", "-0",   "-5",   "-100", "-101",
    "-",    "--5",  "5-",   "1.2.3", ".5",   "0.",     "00000", "-0.5",  "2.55"};
constexpr const char* kNames[] = {"A",        "B1", "CFG",         "PROVA", "X_1",
                                  "NOME_LUN", "Z9", "LUNGHISSIMO", "9NO",   "a.b"};

std::string key_name(const platform::Key& k) {
  if (k.code == kEnter && !k.extended) return "ENTER";
  if (k.code == kEsc && !k.extended) return "ESC";
  if (k.code == kBackspace && !k.extended) return "BS";
  if (k.code == kSpace && !k.extended) return "SPACE";
  std::string name;
  if (k.extended) {
    name = "ext";
    name += std::to_string(k.code);
  } else if (k.code < kSpace) {
    name = "^";
    name += std::to_string(k.code);
  } else {
    name = "'";
    name += static_cast<char>(k.code);
    name += '\'';
  }
  return name;
}

struct Done {};
struct Hang {};

// One session: a fresh program on a fresh rig, until "q", the end of the keys or a finding
// that stops it.
class Session {
 public:
  Session(const Options& options, Choices& choices, Figures& figures, Layout layout, std::uint64_t number)
      : options_(options),
        choices_(choices),
        figures_(figures),
        layout_(layout),
        number_(number),
        rig_(rig_options(layout)),
        limits_(options.folders) {
    before_ = rig_.ecu().model().view();
    rig_.ecu().watch([this](const ecusim::Exchange& x) { watched(x); });
    rig_.console().when_empty([this](bool reading) { refill(reading); });
    rig_.console().when_taken([this](const platform::ScriptedKey& k) { taken(k); });
    arm_watchdog();
  }

  // False once the walk is over.
  bool run() {
    bool more = true;
    try {
      const std::optional<int> status = rig_.run([] { solka_main(); });
      if (status) finding("the program ended with status " + std::to_string(*status));
    } catch (const Done&) {
      more = false;
    } catch (const Hang&) {
      finding("the program took no key for ten minutes of virtual time (a hang)");
    } catch (const std::exception& e) {
      finding(std::string("the program stopped: ") + e.what());
    }
    rig_.ecu().watch(nullptr);
    rig_.console().when_empty(nullptr);
    rig_.console().when_taken(nullptr);
    rig_.clock().cancel(watchdog_);
    figures_.writes_checked += limits_.writes_checked();
    for (const auto& [target, count] : limits_.targets()) figures_.targets[target] += count;
    figures_.loads_checked += limits_.loads_checked();
    figures_.resizes += rig_.console().resizes().size();
    figures_.virtual_seconds += static_cast<double>(rig_.now()) / 1e6;
    return more;
  }

 private:
  static harness::Options rig_options(Layout layout) {
    harness::Options o;
    o.com = {harness::Wiring::kEcuModel, harness::Wiring::kNothing};
    o.ridotto = layout.ridotto;
    o.con_directory = layout.con_directory;
    return o;
  }

  // --- the keys ------------------------------------------------------------------------

  void refill(bool reading) {
    if (figures_.keys >= options_.keys || choices_.exhausted()) throw Done{};
    if (reading) screen_seen();
    // Waiting for a key, the program gets one at once; looking for one, a moment later.
    const Micros at = rig_.now() + (reading ? 0 : gap());
    const int shape = rig_.screen().cursor_shape();
    const bool typing = shape != _NOCURSOR;
    if (typing && on_screen(5, testi->software.richiesta_password)) {
      if (chance(50)) return password(at);
    } else if (typing && on_screen(12, testi->richiesta_nome_file)) {
      if (chance(50)) return text(at, kNames[pick(std::size(kNames))], true);
    } else if (typing) {
      if (chance(60)) return text(at, kNumbers[pick(std::size(kNumbers))], true);
    }
    // Where most keys do nothing, what the screen takes comes more often: the main menu's
    // items, an answer to a question, a row of a table or a list picked by its position.
    if (reading) {
      if ((on_screen(3, testi->titolo_menu_iniziale) || on_screen(3, testi->menu_gen[2])) && chance(40))
        return press(at, '1' + static_cast<int>(pick(4)));
      if (on_screen(3, testi->menu_gen[3]) && chance(40)) return press(at, '1' + static_cast<int>(pick(2)));
      if ((on_screen(12, testi->file_esistente) || on_screen(12, testi->conferma_cancellazione_file)) &&
          chance(50))
        return press(at, "yYnN"[pick(4)]);
      if (on_screen(4, testi->intestazione_tabella) && chance(30)) return row(at, pick(18));
      if ((on_screen(6, testi->possibile_scelta) || on_screen(8, testi->possibile_scelta)) && chance(30))
        return row(at, pick(6));
    }
    const std::uint32_t what = pick(1000);
    if (what < 10) return resize(at);
    if (what < 20) return text(at, kNumbers[pick(std::size(kNumbers))], true);
    if (what < 25) return password(at);
    if (what < 30) return text(at, kNames[pick(std::size(kNames))], true);
    single_key(at);
  }

  // How long after the program looked the key comes: mostly once the transactions under
  // way are over, sometimes while they still run.
  Micros gap() {
    const std::uint32_t p = pick(100);
    if (p < 15) return pick(20) * kMs;
    if (p < 40) return (20 + pick(280)) * kMs;
    return (300 + pick(1200)) * kMs;
  }

  void single_key(Micros at) {
    // ENTER, ESC, the arrows and the digits come more often than the rest of the keyboard.
    const std::uint32_t p = pick(100);
    auto& keys = rig_.keys();
    if (p < 14) {
      keys.at(at, kEnter);
    } else if (p < 21) {
      keys.at(at, kEsc);
    } else if (p < 35) {
      keys.extended_at(at, chance(50) ? scan::kUp : scan::kDown);
    } else if (p < 50) {
      keys.at(at, '0' + static_cast<int>(pick(10)));
    } else if (p < 55) {
      keys.at(at, kSpace);
    } else if (p < 58) {
      keys.at(at, kBackspace);
    } else if (p < 68) {
      keys.extended_at(at, kExtendedKeys[pick(std::size(kExtendedKeys))]);
    } else if (p < 71) {
      int code = 1 + static_cast<int>(pick(31));
      if (code == '\n') code = kEnter;
      keys.at(at, code);
    } else {
      keys.at(at, 32 + static_cast<int>(pick(95)));
    }
  }

  void press(Micros at, int code) { rig_.keys().at(at, code); }

  // The marker moved down `steps` rows, then ENTER.
  void row(Micros at, std::uint32_t steps) {
    for (std::uint32_t i = 0; i < steps; ++i) rig_.keys().extended_at(at, scan::kDown);
    rig_.keys().at(at, kEnter);
  }

  // Typed in one go, ENTER after it most of the time, ESC else.
  void text(Micros at, std::string_view typed, bool confirm) {
    for (char c : typed) rig_.keys().at(at, static_cast<unsigned char>(c));
    if (confirm) rig_.keys().at(at, chance(90) ? kEnter : kEsc);
  }

  void password(Micros at) {
    if (chance(85)) return text(at, ZEL_TEST_PASSWORD, true);
    std::string wrong(ZEL_TEST_PASSWORD);
    wrong[pick(static_cast<std::uint32_t>(wrong.size()))] ^= 1;
    text(at, wrong, true);
  }

  void resize(Micros at) {
    static constexpr platform::TerminalSize kSizes[] = {{80, 25}, {40, 12}, {132, 50},
                                                        {79, 25}, {80, 24}, {1, 1}};
    rig_.keys().resize_at(at, kSizes[pick(std::size(kSizes))]);
  }

  void taken(const platform::ScriptedKey& k) {
    ++figures_.keys;
    recent_.push_back(key_name(k.key));
    if (recent_.size() > kRecentKeys) recent_.pop_front();
    // A key that waited while the program was busy may have cut a transaction short.
    const bool cut_in = rig_.now() > k.due;
    figures_.cut_ins += cut_in;
    limits_.key_read(cut_in);
    arm_watchdog();
  }

  void arm_watchdog() {
    rig_.clock().cancel(watchdog_);
    watchdog_ = rig_.clock().after(kHang, [] { throw Hang{}; });
  }

  // The screen is known by its first line of text inside the frame (a title, or a message).
  void screen_seen() {
    for (int y = 2; y < platform::TextScreen::kRows; ++y) {
      std::string line;
      for (int x = 2; x < platform::TextScreen::kColumns - 1; ++x) line += static_cast<char>(rig_.ch(x, y));
      const auto first = line.find_first_not_of(' ');
      if (first == std::string::npos) continue;
      ++figures_.screens[line.substr(first, line.find_last_not_of(' ') - first + 1)];
      return;
    }
    ++figures_.screens[""];
  }

  bool on_screen(int row, const char* text) const { return rig_.row(row).find(text) != std::string::npos; }

  std::uint32_t pick(std::size_t n) { return choices_.below(static_cast<std::uint32_t>(n)); }
  bool chance(std::uint32_t percent) { return pick(100) < percent; }

  // --- the ECU -------------------------------------------------------------------------

  void watched(const ecusim::Exchange& x) {
    const std::size_t known = limits_.findings().size();
    limits_.check(x, before_);
    for (std::size_t i = known; i < limits_.findings().size(); ++i)
      finding(limits_.findings()[i] + " (" + x.meaning + ")");
    before_ = rig_.ecu().model().view();
  }

  void finding(const std::string& what) {
    std::string keys;
    for (const auto& k : recent_) keys += " " + k;
    figures_.findings.push_back(choices_.origin() + ", session " + std::to_string(number_) + " (ridotto " +
                                std::to_string(layout_.ridotto) + ", con_directory " +
                                std::to_string(layout_.con_directory) + "), key " +
                                std::to_string(figures_.keys) + ": " + what + "\n  the last keys:" + keys +
                                "\n" + rig_.screen().dump());
  }

  const Options& options_;
  Choices& choices_;
  Figures& figures_;
  Layout layout_;
  std::uint64_t number_;
  harness::Rig rig_;
  EcuLimits limits_;
  ecusim::Memory before_;
  platform::VirtualClock::EventId watchdog_ = 0;
  std::deque<std::string> recent_;
};

}  // namespace

std::uint32_t SeededChoices::below(std::uint32_t n) {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);  // splitmix64
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<std::uint32_t>((z ^ (z >> 31)) % n);
}

std::uint32_t ByteChoices::below(std::uint32_t n) {
  // One byte for a small choice, two for a larger one; zeros once the bytes run out.
  std::uint32_t v = 0;
  for (std::uint32_t range = 1; range < n; range <<= 8)
    v = v << 8 | (next_ < bytes_.size() ? bytes_[next_++] : 0);
  return v % n;
}

Figures run(const Options& options, Choices& choices) {
  Figures figures;
  for (std::uint64_t n = 0;; ++n) {
    const Layout layout = options.layouts.at(n % options.layouts.size());
    ++figures.sessions;
    if (!Session(options, choices, figures, layout, n + 1).run()) break;
  }
  return figures;
}

// --- the scratch drives -----------------------------------------------------------------

namespace {

constexpr const char* kDriveVariables[] = {"ZEL_DRIVE_A", "ZEL_DRIVE_C"};

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The walk's folder; one that cannot be made fails the walk as the rest of its set-up does.
scratch::Folder walk_folder() {
  try {
    return scratch::Folder("key-walk");
  } catch (const std::system_error&) {
    throw std::runtime_error("key walk: no scratch folder");
  }
}

}  // namespace

ScratchDrives::ScratchDrives(std::uint64_t seed)
    : seed_(seed), folder_(walk_folder()), previous_directory_(std::filesystem::current_path()) {
  root_ = std::filesystem::canonical(folder_.path());
  for (const char* name : kDriveVariables) {
    const char* value = std::getenv(name);
    saved_environment_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
  }
  ::setenv("ZEL_DRIVE_A", (root_ / "a").c_str(), 1);
  ::setenv("ZEL_DRIVE_C", (root_ / "c").c_str(), 1);
  reset();
}

void ScratchDrives::reset() {
  std::filesystem::current_path(root_);
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(root_))
    std::filesystem::remove_all(entry.path(), ec);
  for (const char* folder : {"a", "c", "work"}) std::filesystem::create_directory(root_ / folder);
  SeededChoices bytes(seed_);
  auto block = [&](std::size_t length) {
    std::string b;
    for (std::size_t i = 0; i < length; ++i) b += static_cast<char>(bytes.below(256));
    return b;
  };
  const std::filesystem::path work = root_ / "work";
  const ecusim::MemoryImage factory = ecusim::factory_defaults();
  std::string defaults(factory.data.begin() + 162, factory.data.begin() + 221);
  write_file(work / "fabbrica.zel", defaults + "\n\n");
  write_file(work / "caso.zel", block(59) + "\n\n");
  write_file(work / "corto.zel", block(30));
  write_file(work / "sola.zel", block(59) + "\n\n");
  std::filesystem::permissions(work / "sola.zel", std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  write_file(work / "nome-troppo-lungo.zel", block(61));
  write_file(work / "nota.txt", "non un file di configurazione\n");
  write_file(work / "sotto" / "altro.zel", block(59) + "\n\n");
  write_file(work / "sotto" / "giu" / "fondo.zel", block(61));
  std::filesystem::current_path(work);
  platform::dos::reload_drives();
}

ScratchDrives::~ScratchDrives() {
  std::error_code ec;
  std::filesystem::current_path(previous_directory_, ec);
  for (const auto& [name, value] : saved_environment_) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
  platform::dos::reload_drives();
  // The owner's rights back on everything in the tree, for its removal with folder_ after this.
  for (std::filesystem::recursive_directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec))
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
}

}  // namespace walk
