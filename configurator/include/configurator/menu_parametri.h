#pragma once
// What every settings menu shares (the vehicle configuration and the four parameter menus
// of the software configuration): the loop over the table's rows, the value screen, the
// choice screen, the command-12 group around writes that belong together, and the forms
// in which a typed number becomes an ECU byte.
//
// A menu reads its values into buffer_dati, then hands its rows to CicloMenuParametri:
//
//   Esito AzioneMinimo(std::uint8_t riga) {
//     float v = 0;
//     switch (riga) {
//       case 1:
//         if (SchermoValore(sw.menu_minimo[1], COLORE_ROSSO_CHIARO, testi->immettere_2_255_msec,
//                           0, 0, v) != 0)
//           return Esito::Ridisegna;  // ESC or nothing typed: nothing sent
//         buffer_dati[1] = ByteEntro(v, 2, 255);
//         return EsitoDi(SendDato(buffer_dati[1], 174));
//       ...
//     }
//   }
//   const MenuParametri minimo{MENU_MINIMO, 8, PRIMA_RIGA_SOFTWARE, COLONNA_SOFTWARE,
//                              AzioneMinimo, nullptr};
//   return CicloMenuParametri(minimo);
#include <cstddef>
#include <cstdint>

#include "configurator/immissione.h"
#include "messages/catalogo.h"

// --- The loop over the rows --------------------------------------------------------------

// What a row's action leaves behind.
enum class Esito {
  Ridisegna,  // the menu goes on and the table is drawn again
  Intatto,    // nothing happened and the table is still on screen: it is left as it is
  Fine,       // the menu ends (an ECU operation failed, or the action ends it)
};

// Ridisegna for a transaction that succeeded, Fine for one that failed.
inline Esito EsitoDi(std::int16_t risultato) { return risultato == 0 ? Esito::Ridisegna : Esito::Fine; }

struct MenuParametri {
  std::uint8_t menu;         // StampaSettaggi's code of the table
  std::uint8_t ultima_riga;  // index of the last row
  std::uint8_t prima_riga;   // screen row of row 0
  std::uint8_t colonna;      // GestioneCursore's x: the marker stands three columns left of it
  // ENTER on `riga`.
  Esito (*azione)(std::uint8_t riga);
  // Runs while the table waits for a key (before each key the marker reads, also after
  // it has moved), with the row the marker is on; nullptr for none. Non-zero ends the menu.
  AttesaCursore attesa;
};

// Where the four software tables stand: row 0 on screen row 6, the marker at column 3.
inline constexpr std::uint8_t PRIMA_RIGA_SOFTWARE = 6;
inline constexpr std::uint8_t COLONNA_SOFTWARE = 6;

// The table of `m.menu` with the marker on the current row, from row 0: ENTER runs the
// row's action, the space bar opens the live view and draws the table again afterwards,
// ESC leaves. The current row stays where the user left it, across actions and the live
// view. Returns 0 after ESC, 1 when an action ended the menu.
std::int16_t CicloMenuParametri(const MenuParametri& m);

// --- Reading the ECU into the working table ----------------------------------------------

// Data byte `indirizzo`, or setting `numero`, read into slot `slot` of buffer_dati. 0 on
// success; on failure the slot is left as it was.
std::int16_t LeggiDatoIn(std::uint8_t indirizzo, std::uint8_t slot);
std::int16_t LeggiSettaggioIn(std::uint8_t numero, std::uint8_t slot);

// --- The value screen --------------------------------------------------------------------

// The screen cleared and framed with `titolo` centred on row 3 in `colore`, `prompt` in
// white at column 10, row 8, and the entry field at column 14, row 10 (a decimal point
// when `si_virgola`, a minus sign when `negativo` is non-zero). 0 when a number was
// confirmed: it is then in `numero`. 1 on ESC or an empty field, `numero` untouched.
std::uint8_t SchermoValore(const char* titolo, std::uint8_t colore, const char* prompt,
                           std::uint8_t si_virgola, std::uint8_t negativo, float& numero);

// The number of the last entry (`dato`) as atof reads it, held in single precision.
float NumeroImmesso();

// `x` held to `minimo`..`massimo` (a value below the lower limit becomes it, one above the
// upper limit becomes that) and truncated toward zero. The limits lie within 0..255.
std::uint8_t ByteEntro(float x, float minimo, float massimo);

// --- The shared value forms --------------------------------------------------------------

// A typed voltage as a count of 5/256 V, in single precision: V x 256 / 5, plus 0.5 when
// `arrotonda` (the count then rounds to the nearest on truncation).
float ConteggioTensione(float volt, bool arrotonda);

// A typed engine speed as the ECU's period count for ignition type `n_cil`: K / rpm x 3.9
// (K from NumeratoreGiri), in single precision. The caller keeps `giri` above 0.
float PeriodoGiri(float giri, std::uint8_t n_cil);

// The signed position typed in `testo`, in sign-and-magnitude form: a leading "-" makes it
// negative and is set aside, the rest is read as a number, truncated and held to 0..100;
// a negative value has 128 added ("-0" gives 128, "-5" 133, "150" 100).
std::uint8_t PosizioneConSegno(const char* testo);

// The value screen of a signed position: "IMMETTERE UN VALORE  [-100 - +100]", digits and
// a minus sign. 0 when confirmed, the byte in `byte`; 1 on ESC or an empty field.
std::uint8_t SchermoPosizioneConSegno(const char* titolo, std::uint8_t& byte);

// --- The choice screen -------------------------------------------------------------------

struct DisposizioneScelta {
  std::uint8_t riga_intestazione;  // "POSSIBILE SCELTA" at column 10; the options from two rows below
  std::uint8_t colonna_opzioni;    // the options' column; the marker "-->" stands four columns left of it
};
// The vehicle menu's lists, and those of the software menus.
inline constexpr DisposizioneScelta SCELTA_VETTURA{6, 11};
inline constexpr DisposizioneScelta SCELTA_SOFTWARE{8, 11};

// What CursoreScelta and SceltaOpzione give for ESC.
inline constexpr std::int16_t SCELTA_ANNULLATA = -1;

// The screen cleared and framed with `titolo` centred on row 3 in light red, "POSSIBILE
// SCELTA" in yellow and the `numero` options in white, one per row.
void DisegnaScelta(const char* titolo, const Testo* opzioni, std::uint8_t numero, DisposizioneScelta d);
// The marker over the options DisegnaScelta drew, from option `corrente` (the first when
// it is not one of them); the space bar does nothing. The option chosen with ENTER, or
// SCELTA_ANNULLATA.
std::int16_t CursoreScelta(std::uint8_t numero, std::int16_t corrente, DisposizioneScelta d);
// Both: the list drawn, then the choice.
std::int16_t SceltaOpzione(const char* titolo, const Testo* opzioni, std::uint8_t numero,
                           std::int16_t corrente, DisposizioneScelta d);
template <std::size_t N>
std::int16_t SceltaOpzione(const char* titolo, const Testo (&opzioni)[N], std::int16_t corrente,
                           DisposizioneScelta d) {
  return SceltaOpzione(titolo, opzioni, static_cast<std::uint8_t>(N), corrente, d);
}

// After the idle TPS hysteresis (data 194) went from `precedente` to `nuova`: when it grew,
// the margin for leaving idle (data 195) is read and written back raised by the same
// amount, held at 255, so that it stays above the hysteresis. A failed read skips the raise;
// the write's result is not examined. A hysteresis that did not grow leaves data 195 alone.
void AlzaIsteresiUscita(std::uint8_t nuova, std::uint8_t precedente);

// --- Writes that belong together ---------------------------------------------------------

// Command 12 with 1 before a group of writes, and with 0 after it. 0 on success.
std::int16_t ApriGruppo();
std::int16_t ChiudiGruppo();
// The closing command after a transaction inside the group failed: it is still tried, but
// a time-out of its own shows no second time-out screen (the failed transaction showed
// one, or a key ended it and waits for the menu).
std::int16_t ChiudiGruppoDopoErrore();

// Opens the group, runs `scritture` (0 when every write it made succeeded) and closes the
// group, also when a write failed, so that the ECU is never left inside a group; when the
// opening fails nothing else is sent. 0 when the opening, the writes and the closing all
// succeeded.
template <typename Scritture>
std::int16_t InGruppo(Scritture scritture) {
  if (ApriGruppo() != 0) return 1;
  if (scritture() != 0) {
    static_cast<void>(ChiudiGruppoDopoErrore());
    return 1;
  }
  return ChiudiGruppo();
}
