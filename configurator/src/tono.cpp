#include "configurator/tono.h"

#include "platform/speaker.h"
#include "platform/timing.h"

void Tono(unsigned frequenza) {
  sound(frequenza);
  delay(DURATA_TONO_MS);
  nosound();
}

void TonoMenu(std::uint8_t tasto) { Tono(4u * tasto + 10u); }

// The PC's sound call takes a 16-bit frequency, so a code above 127 (a code-page
// character) wraps to a very high tone instead of a negative one.
void TonoCampo(char tasto) {
  int frequenza = 2 * static_cast<signed char>(tasto) + 10;
  Tono(static_cast<std::uint16_t>(frequenza));
}
