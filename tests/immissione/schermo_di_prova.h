#pragma once
// A virtual clock and an in-memory console for driving the entry routines with keys.
#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"
#include "platform/memory_console.h"

class SchermoDiProva : public ::testing::Test {
 protected:
  platform::VirtualClock clock;
  platform::ScopedClock usa_clock{clock};
  platform::MemoryConsole console;
  platform::ScopedConsole usa_console{console};

  const platform::TextScreen& schermo() const { return console.screen(); }

  // The frequencies of the tones heard, each checked to last 50 ms.
  std::vector<unsigned> Frequenze() const {
    std::vector<unsigned> frequenze;
    for (const auto& tono : console.tones()) {
      EXPECT_EQ(tono.duration, 50'000) << "tone of " << tono.frequency << " Hz";
      frequenze.push_back(tono.frequency);
    }
    return frequenze;
  }
};
