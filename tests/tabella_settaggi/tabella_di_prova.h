#pragma once
// An in-memory console, the Italian catalogue and a clean settings table for each test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "configurator/tabella_settaggi.h"
#include "messages/catalogo.h"
#include "platform/memory_console.h"

class TabellaDiProva : public ::testing::Test {
 protected:
  TabellaDiProva() {
    testi = &catalogo_it;
    AzzeraTabellaSettaggi();
  }
  ~TabellaDiProva() override { testi = &catalogo_it; }

  platform::MemoryConsole console;
  platform::ScopedConsole usa_console{console};

  const platform::TextScreen& schermo() const { return console.screen(); }

  // The text from column x of row y up to the last non-blank character before the frame.
  std::string TestoDa(int x, int y) const {
    std::string testo = schermo().text_at(x, y, 79 - x);
    testo.erase(testo.find_last_not_of(' ') + 1);
    return testo;
  }
};
