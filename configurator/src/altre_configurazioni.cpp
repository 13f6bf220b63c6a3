#include "configurator/altre_configurazioni.h"

#include "configurator/conversioni.h"
#include "configurator/menu_parametri.h"
#include "configurator/parametri_software.h"
#include "configurator/protocollo.h"
#include "configurator/schermo.h"
#include "configurator/tabella_settaggi.h"
#include "cost.h"
#include "messages/catalogo.h"

namespace {

// Slots of buffer_dati besides the rows' own (row k in slot k).
constexpr std::uint8_t SLOT_LIMITE = 0;   // setting 16: 0 when the limit is on
constexpr std::uint8_t SLOT_CUTOFF = 3;   // TIPO_CUTOFF_*, from settings 19 and 20
constexpr std::uint8_t SLOT_MARGINE = 4;  // data 192: 1 to 6 for the margins in list order
constexpr std::uint8_t SLOT_FASCIA = 5;   // in the form shown, already converted by the TPS type
constexpr std::uint8_t SLOT_TIPO_TPS = 22;
constexpr std::uint8_t SLOT_ISTERESI_MONOBOSCH = 23;

constexpr std::uint8_t ULTIMA_RIGA = 6;

// Cut-off types, in the order of their list (0 is the standard type). A setting 19 that is
// neither 0 nor 1 names none of them: the table then shows the not-applicable mark, and the
// list opens on the first type.
constexpr std::uint8_t TIPO_CUTOFF_INIETTORI = 1, TIPO_CUTOFF_DECELERATA = 2;
constexpr std::uint8_t TIPO_CUTOFF_IGNOTO = 3;

constexpr float MASSIMO_BYTE = 255, MASSIMO_PASSI_ECONOMICA = 100;

// The margins' own list: "POSSIBILE SCELTA" on row 6, the six margins from row 8 at
// column 16.
constexpr DisposizioneScelta SCELTA_MARGINE{6, 16};

// The cut-off type the two settings give: setting 19 set means with injectors, else
// setting 20 set means with deceleration.
std::int16_t LeggiCutoff() {
  if (ValoreSettaggio(SET_CUT_OFF_INIETTORI) != 0) return 1;
  if (recived_byte > TIPO_CUTOFF_INIETTORI) {
    buffer_dati[SLOT_CUTOFF] = TIPO_CUTOFF_IGNOTO;
    return 0;
  }
  buffer_dati[SLOT_CUTOFF] = recived_byte;
  if (recived_byte != 0) return 0;
  if (ValoreSettaggio(SET_CUT_OFF_DECELERATA) != 0) return 1;
  if (recived_byte != 0) buffer_dati[SLOT_CUTOFF] = TIPO_CUTOFF_DECELERATA;
  return 0;
}

std::int16_t Leggi() {
  if (LeggiSettaggioIn(SET_LIMITE_FUORI_MINIMO, SLOT_LIMITE) != 0 ||
      LeggiDatoIn(DATO_PASSI_OLTRE_FUORI_MINIMO, 1) != 0 || LeggiDatoIn(DATO_PASSI_SOTTO_ECONOMICA, 2) != 0 ||
      LeggiDatoIn(DATO_MARGINE_DECELERATA, SLOT_MARGINE) != 0 || LeggiCutoff() != 0 ||
      LeggiSettaggioIn(SET_TIPO_TPS, SLOT_TIPO_TPS) != 0 ||
      LeggiDatoIn(DATO_MINIMO_MONOBOSCH, SLOT_ISTERESI_MONOBOSCH) != 0 ||
      RiceviDato(DATO_TPS_FASCIA_APPRENDIMENTO) != 0)
    return 1;
  buffer_dati[SLOT_FASCIA] =
      TpsDaEcu(recived_byte, buffer_dati[SLOT_TIPO_TPS], buffer_dati[SLOT_ISTERESI_MONOBOSCH]);
  return LeggiDatoIn(DATO_POSIZIONE_SONDA_FREDDA, 6);
}

// Row 3: the two settings written together, setting 20 first.
Esito TipoCutoff(const char* titolo) {
  const std::int16_t tipo =
      SceltaOpzione(titolo, testi->software.tipo_cutoff, buffer_dati[SLOT_CUTOFF], SCELTA_SOFTWARE);
  if (tipo == SCELTA_ANNULLATA) return Esito::Ridisegna;
  // A failure inside the group ends the menu once the group is closed.
  return EsitoDi(InGruppo([tipo] {
    buffer_dati[SLOT_CUTOFF] = static_cast<std::uint8_t>(tipo);
    if (MandaValoreSettaggio(tipo == TIPO_CUTOFF_DECELERATA ? 1 : 0, SET_CUT_OFF_DECELERATA) != 0 ||
        MandaValoreSettaggio(tipo == TIPO_CUTOFF_INIETTORI ? 1 : 0, SET_CUT_OFF_INIETTORI) != 0)
      return std::int16_t{1};
    return std::int16_t{0};
  }));
}

// Row 4: the list opens on the margin the ECU holds (on the first when it holds none).
Esito MargineDecelerata(const char* titolo) {
  const std::int16_t margine =
      SceltaOpzione(titolo, comuni.tipo_decelerata, static_cast<std::int16_t>(buffer_dati[SLOT_MARGINE] - 1),
                    SCELTA_MARGINE);
  if (margine == SCELTA_ANNULLATA) return Esito::Ridisegna;
  buffer_dati[SLOT_MARGINE] = static_cast<std::uint8_t>(margine + 1);
  return EsitoDi(SendDato(buffer_dati[SLOT_MARGINE], DATO_MARGINE_DECELERATA));
}

// Row 5: the slot keeps the count as typed; the ECU takes it in its own form.
Esito FasciaApprendimento(const char* titolo) {
  float volt = 0;
  if (SchermoValore(titolo, COLORE_ROSSO_CHIARO, testi->immettere_0_5_v, 1, 0, volt) != 0)
    return Esito::Ridisegna;
  buffer_dati[SLOT_FASCIA] = ByteEntro(ConteggioTensione(volt, true), 0, MASSIMO_BYTE);
  const std::uint8_t byte =
      TpsVersoEcu(buffer_dati[SLOT_FASCIA], buffer_dati[SLOT_TIPO_TPS], buffer_dati[SLOT_ISTERESI_MONOBOSCH]);
  return EsitoDi(SendDato(byte, DATO_TPS_FASCIA_APPRENDIMENTO));
}

Esito Azione(std::uint8_t riga) {
  std::uint8_t* b = buffer_dati;
  const char* titolo = testi->software.menu_altre_configurazioni[riga];
  const bool limite_inserito = b[SLOT_LIMITE] == 0;  // rows 1 and 2 count only then
  switch (riga) {
    case 0:
      b[SLOT_LIMITE] = limite_inserito ? 1 : 0;
      return EsitoDi(MandaValoreSettaggio(b[SLOT_LIMITE], SET_LIMITE_FUORI_MINIMO));
    case 1:
      if (!limite_inserito) return Esito::Ridisegna;
      return ImmettiDato(titolo, testi->immettere_0_255, Forma::Intero, 0, MASSIMO_BYTE, 1,
                         DATO_PASSI_OLTRE_FUORI_MINIMO);
    case 2:
      if (!limite_inserito) return Esito::Ridisegna;
      return ImmettiDato(titolo, testi->immettere_0_100, Forma::Intero, 0, MASSIMO_PASSI_ECONOMICA, 2,
                         DATO_PASSI_SOTTO_ECONOMICA);
    case 3:
      return TipoCutoff(titolo);
    case 4:
      if (b[SLOT_CUTOFF] != TIPO_CUTOFF_DECELERATA) return Esito::Ridisegna;
      return MargineDecelerata(titolo);
    case 5:
      return FasciaApprendimento(titolo);
    default: {
      std::uint8_t posizione = 0;
      if (SchermoPosizioneConSegno(titolo, posizione) != 0) return Esito::Ridisegna;
      b[6] = posizione;
      return EsitoDi(SendDato(posizione, DATO_POSIZIONE_SONDA_FREDDA));
    }
  }
}

}  // namespace

std::int16_t AltreConfigurazioni() {
  if (Leggi() != 0) return 1;
  const MenuParametri menu{MENU_ALTRE, ULTIMA_RIGA, PRIMA_RIGA_SOFTWARE, COLONNA_SOFTWARE, Azione, nullptr};
  return CicloMenuParametri(menu);
}
