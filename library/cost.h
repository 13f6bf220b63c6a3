#pragma once
// What the configurator knows of the ECU's side: the request opcodes, the reply status
// bytes, the setting numbers (read with opcode 4, written with opcode 5), the data
// addresses (opcodes 7 and 8) and the parameters of command 12.
#include <cstdint>

// Request opcodes.
constexpr std::uint8_t OP_IDENTIFICAZIONE = 1;
constexpr std::uint8_t OP_LEGGI_SETTAGGIO = 4;
constexpr std::uint8_t OP_SCRIVI_SETTAGGIO = 5;
constexpr std::uint8_t OP_LEGGI_DATO = 7;
constexpr std::uint8_t OP_SCRIVI_DATO = 8;
constexpr std::uint8_t OP_DISCONNESSIONE = 9;
constexpr std::uint8_t OP_SONDA_PORTA = 10;
constexpr std::uint8_t OP_VALORI_VIVO = 11;
constexpr std::uint8_t OP_GRUPPO_SCRITTURE = 12;
constexpr std::uint8_t OP_FINE_FILE = 13;

// Parameters of command 12: before and after a group of writes that belong together.
constexpr std::uint8_t GRUPPO_INIZIO = 1;
constexpr std::uint8_t GRUPPO_FINE = 0;

// Reply status bytes.
constexpr std::uint8_t STATO_OK = 130;
constexpr std::uint8_t STATO_OCCUPATO = 124;

// Setting numbers.
constexpr std::uint8_t SET_CUT_OFF = 0;
constexpr std::uint8_t SET_TIPO_EMULAZIONE = 1;
constexpr std::uint8_t SET_TIPO_SONDA = 2;
constexpr std::uint8_t SET_TIPO_TPS = 3;
constexpr std::uint8_t SET_TIPO_ACCENSIONE = 4;
constexpr std::uint8_t SET_DEFAULT_FISSO = 5;
constexpr std::uint8_t SET_OPEN_LOOP_POTENZA = 6;
constexpr std::uint8_t SET_SEMPRE_POTENZA = 7;
constexpr std::uint8_t SET_CANCELLA_EEPROM = 8;
constexpr std::uint8_t SET_GESTIONE_POTENZA = 9;
constexpr std::uint8_t SET_TPS_FISSO_POTENZA = 10;
constexpr std::uint8_t SET_TIPO_GUIDA = 11;
constexpr std::uint8_t SET_AFFONDATA = 12;
constexpr std::uint8_t SET_MASSIMA_APERTURA = 13;
constexpr std::uint8_t SET_MINIMA_APERTURA = 14;
constexpr std::uint8_t SET_SEGNALE_GIRI = 15;
constexpr std::uint8_t SET_LIMITE_FUORI_MINIMO = 16;
constexpr std::uint8_t SET_CUT_OFF_INIETTORI = 19;
constexpr std::uint8_t SET_CUT_OFF_DECELERATA = 20;
constexpr std::uint8_t SET_MINIMO_TPS_FISSO = 21;

// Option codes of the lambda-sensor type (setting 2) and the TPS type (setting 3) that
// change how a reading is shown.
constexpr std::uint8_t SONDA_5_0_TIPO_A = 3;
constexpr std::uint8_t SONDA_5_0_TIPO_B = 4;
constexpr std::uint8_t TPS_LINEARE_5_0 = 1;
constexpr std::uint8_t TPS_SWITCH_12_0 = 3;
constexpr std::uint8_t TPS_MONOBOSCH = 4;

// Data addresses.
constexpr std::uint8_t DATO_STATO_VIVO = 122;  // bit value 8 read by the live view
constexpr std::uint8_t BIT_DEFAULT_NON_APPRESO =
    8;  // in DATO_STATO_VIVO: the default position is not a learnt one
constexpr std::uint8_t DATO_TPS_AFFONDATA = 166;        // TPS at which the full-throttle position applies
constexpr std::uint8_t DATO_POSIZIONE_AFFONDATA = 167;  // actuator position at full throttle, steps
constexpr std::uint8_t DATO_DEFAULT = 168;              // default actuator position in use, steps
// The square wave of the lambda-sensor emulation, in 20 ms steps: high and low level, the
// disconnected-sensor time as remainder L and periods of 5.12 s H, and the number of waves
// before the sensor is shown disconnected.
constexpr std::uint8_t DATO_ONDA_ALTO = 169;
constexpr std::uint8_t DATO_ONDA_BASSO = 170;
constexpr std::uint8_t DATO_ONDA_SCONNESSA_L = 171;
constexpr std::uint8_t DATO_ONDA_NUMERO = 172;
constexpr std::uint8_t DATO_ONDA_SCONNESSA_H = 173;
constexpr std::uint8_t DATO_MINIMO_MONOBOSCH = 193;        // minimum TPS of a mono-Bosch throttle body
constexpr std::uint8_t DATO_ISTERESI_MINIMO_TPS = 194;     // TPS hysteresis on the idle minimum
constexpr std::uint8_t DATO_ISTERESI_USCITA_MINIMO = 195;  // TPS margin for leaving idle, kept above 194
constexpr std::uint8_t DATO_GIRI_CUT_OFF = 204;            // cut-off release speed, period count
constexpr std::uint8_t DATO_RITARDO_SONDA = 205;           // lambda-sensor read delay, units of 5 s
constexpr std::uint8_t DATO_POSIZIONE_CUT_OFF = 206;       // actuator position in cut-off, steps
constexpr std::uint8_t DATO_MASSIMA_APERTURA = 207;        // read-back of setting 13
constexpr std::uint8_t DATO_MINIMA_APERTURA = 208;         // read-back of setting 14
constexpr std::uint8_t DATO_GIRI_POTENZA = 213;            // reference engine speed for full load
constexpr std::uint8_t DATO_SOVRAPPOSIZIONE = 216;         // overlap time, units of 4 ms
// The block a configuration file carries whole.
constexpr std::uint8_t DATO_BLOCCO_INIZIO = 162;
constexpr std::uint8_t DATO_BLOCCO_FINE = 220;
constexpr int DATO_BLOCCO_LUNGHEZZA = DATO_BLOCCO_FINE - DATO_BLOCCO_INIZIO + 1;
// The default position in use, which the ECU learns: a configuration file carries it, but a
// load never writes it back.
constexpr std::uint8_t DATO_POSIZIONE_DEFAULT = 168;

// Data addresses of the control strategy (the software configuration's four menus; 194, 195 and
// 213, which the vehicle menu uses too, are above).
constexpr std::uint8_t DATO_TEMPO_INGRASSARE_MINIMO = 174;    // ms between two steps to rich at idle
constexpr std::uint8_t DATO_TEMPO_SMAGRIRE_MINIMO = 175;      // ms between two steps to lean at idle
constexpr std::uint8_t DATO_TEMPO_INGRASSARE_CROCIERA = 177;  // the same in cruise
constexpr std::uint8_t DATO_TEMPO_SMAGRIRE_CROCIERA = 178;
constexpr std::uint8_t DATO_TEMPO_INGRASSARE_POTENZA = 179;  // the same at full load
constexpr std::uint8_t DATO_TEMPO_SMAGRIRE_POTENZA = 180;
constexpr std::uint8_t DATO_TEMPO_SMAGRIRE_SGOLFA = 181;     // ms between two lean steps when the load drops
constexpr std::uint8_t DATO_POSIZIONE_ENTRATA_MINIMO = 182;  // signed position taken when idle begins
constexpr std::uint8_t DATO_POSIZIONE_USCITA_MINIMO = 183;   // signed position taken when idle ends
constexpr std::uint8_t DATO_APERTURA_OLTRE_MINIMO = 184;     // steps allowed above the default at idle
constexpr std::uint8_t DATO_PASSI_OLTRE_FUORI_MINIMO = 185;  // steps above the default just after idle
constexpr std::uint8_t DATO_PASSI_SOTTO_ECONOMICA = 186;     // steps below the default in economy driving
constexpr std::uint8_t DATO_APERTURA_SOTTO_MINIMO = 187;     // steps allowed below the default at idle
constexpr std::uint8_t DATO_APERTURA_OLTRE_CROCIERA = 188;   // the same in cruise
constexpr std::uint8_t DATO_APERTURA_SOTTO_CROCIERA = 189;
// 1..6: the engine-speed margin of the deceleration cut-off.
constexpr std::uint8_t DATO_MARGINE_DECELERATA = 192;
constexpr std::uint8_t DATO_TPS_FASCIA_APPRENDIMENTO = 196;    // TPS where the learning band begins
constexpr std::uint8_t DATO_SOGLIA_POTENZA = 197;              // full-load TPS threshold the ECU uses
constexpr std::uint8_t DATO_LIMITE_RIFERIMENTI = 198;          // the larger lambda reference plus 2
constexpr std::uint8_t DATO_RIFERIMENTO_MINIMO = 199;          // idle lambda reference
constexpr std::uint8_t DATO_RIFERIMENTO_CROCIERA = 200;        // cruise lambda reference
constexpr std::uint8_t DATO_COPIA_RIFERIMENTO_CROCIERA = 201;  // its second copy
constexpr std::uint8_t DATO_RIFERIMENTO_POTENZA = 202;         // full-load lambda reference
constexpr std::uint8_t DATO_RITARDO_PRIMO_GRASSO = 209;  // ms before leaning after the first rich reading
constexpr std::uint8_t DATO_PASSI_PRIMO_MAGRO = 210;     // steps to rich at the first lean reading
constexpr std::uint8_t DATO_PASSI_TEST_MAGRO = 211;      // steps of a lean test at full load
constexpr std::uint8_t DATO_ATTESA_TEST_MAGRO = 212;     // 20 ms units between two lean tests
// Consecutive steps at the first lean reading at full load.
constexpr std::uint8_t DATO_PASSI_PRIMO_MAGRO_POTENZA = 214;
constexpr std::uint8_t DATO_POSIZIONE_SONDA_FREDDA = 219;  // signed position while the lambda sensor is cold
