#include <cstring>
#include <string>
#include <string_view>

#include "installer/polacco.h"
#include "platform/graphics.h"

namespace {
constexpr std::size_t kLunghezzaRiga = 38;  // a text this long or longer takes two lines
constexpr int kDistanzaRighe = 40;          // pixels from the first line to the second
}  // namespace

void StampaStringa(const char* s, int x, int y) {
  std::string_view testo(s);
  std::size_t spazio = testo.substr(0, kLunghezzaRiga).rfind(' ');
  // A long text without a blank to break at is drawn whole.
  if (testo.size() < kLunghezzaRiga || spazio == std::string_view::npos) {
    outtextxy(x, y, s);
    return;
  }
  std::string prima(testo.substr(0, spazio)), seconda(testo.substr(spazio + 1));
  outtextxy(x, y, prima.c_str());
  outtextxy(x, y + kDistanzaRighe, seconda.c_str());
}
