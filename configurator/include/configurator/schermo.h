#pragma once
// The frame and message screens every screen of the configurator is drawn with.
#include <cstdint>

// Text colours by their standard numbers.
constexpr int COLORE_VERDE = 2;
constexpr int COLORE_CIANO = 3;
constexpr int COLORE_GRIGIO_CHIARO = 7;
constexpr int COLORE_VERDE_CHIARO = 10;
constexpr int COLORE_ROSSO_CHIARO = 12;
constexpr int COLORE_GIALLO = 14;
constexpr int COLORE_BIANCO = 15;

// Clears the screen and draws the yellow frame over columns 1 to 79, rows 1 to 25; the
// colour is then white.
void Screen();
// Screen(), then `s` centred on row `y` in `color`; the colour is then white.
void CentraStringa(const char* s, std::uint16_t y, std::uint8_t color);
// A single-line box with corners at columns x1, x2 and rows y1, y2; the colour is left at
// `color` and the interior untouched.
void CreaRettangolo(std::int16_t x1, std::int16_t x2, std::int16_t y1, std::int16_t y2, std::int16_t color);
// Screen(), `s` at column 12, row 12, the press-a-key line at column 12, row 14; then one
// key is read and thrown away.
void MessaggioErrore(const char* s);

// Reads one key: its code, or TASTO_ESTESO for an extended key, whose scan code is read too
// and dropped, so that it never reaches the screen as a key of its own.
int LeggiTasto();
// Reads one key and throws it away; an extended key is read whole (0 and its scan code).
void ConsumaTasto();
// Throws away every key waiting in the keyboard buffer.
void SvuotaTastiera();
