#pragma once
// The file screens on the test rig, in a scratch drive tree (drive_fixture.h): the program
// starts in <tmp>/work, which is drive D. The rig is made by each test, with the build
// settings the file screens depend on set explicitly.
#include <cctype>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "drive_fixture.h"
#include "harness/rig.h"

class BancoFile : public DriveTest {
 protected:
  // A rig with the ECU model on COM1; file lists without subdirectories unless the options
  // say otherwise.
  harness::Rig& Rig(harness::Options opzioni = {}) {
    if (!opzioni.con_directory) opzioni.con_directory = 0;
    if (!opzioni.ridotto) opzioni.ridotto = 1;
    rig_.reset();  // one rig at a time: a rig's end puts the program's globals back
    rig_ = std::make_unique<harness::Rig>(opzioni);
    return *rig_;
  }
  // The same, connected to the ECU, with the ECU's log cleared after the handshake.
  harness::Rig& Collegato(harness::Options opzioni = {}) {
    harness::Rig& rig = Rig(opzioni);
    rig.connect();
    rig.ecu().clear_log();
    return rig;
  }
  harness::Rig& rig() { return *rig_; }
  const harness::Rig& rig() const { return *rig_; }

  // Configuration files F000.ZEL, F001.ZEL, ... in the start directory (host names in lower
  // case, which DOS shows in upper case).
  static std::string Nome(int i) {
    char testo[16];
    std::snprintf(testo, sizeof testo, "F%03d.ZEL", i);
    return testo;
  }
  void CreaFile(int quanti, const fs::path& dove) const {
    for (int i = 0; i < quanti; ++i) {
      std::string host = Nome(i);
      for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      write_host(dove / host, "");
    }
  }

  // Where the browser's green "->" stands, as the column of its '-' and the row.
  std::optional<std::pair<int, int>> Cursore() const {
    std::optional<std::pair<int, int>> trovato;
    for (int y = 5; y <= 22; ++y)
      for (int x : {2, 22, 42, 62})
        if (rig_->text_at(x, y, 2) == "->" && rig_->attr(x, y) == 0x0A) {
          EXPECT_FALSE(trovato) << "two cursors\n" << rig_->screen().dump();
          trovato = {x, y};
        }
    return trovato;
  }

  // The text at (x, y) up to the next blank.
  std::string Parola(int x, int y) const {
    std::string testo = rig_->text_at(x, y, 80 - x);
    return testo.substr(0, testo.find(' '));
  }

  // The frequencies of the tones heard, each checked to last 50 ms.
  std::vector<unsigned> Toni() const {
    std::vector<unsigned> frequenze;
    for (const auto& tono : rig_->tones()) {
      EXPECT_EQ(tono.duration, 50'000) << tono.frequency << " Hz";
      frequenze.push_back(tono.frequency);
    }
    return frequenze;
  }

 private:
  std::unique_ptr<harness::Rig> rig_;
};
