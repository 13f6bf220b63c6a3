#pragma once
// The message catalogue: every text the configurator shows, one entry per text.
//
// Each program links exactly one language (zel_messages_it, zel_messages_in or
// zel_messages_pl) and reads its texts through `testi`. Texts that are the same in every
// build (formats, marks, file literals) are not translated and live once, in `comuni`.
//
// An entry is a `Testo`, which has no default constructor: a catalogue that leaves out an
// entry, or gives a list fewer texts than it holds, does not compile.
//
// Use: `cprintf(comuni.formato_voce_menu, i + 1, testi->menu_gen[i].s)` (pass `.s` through
// `...`); a `Testo` converts to `const char*` wherever a pointer is expected, e.g.
// `attive[11] = testi->scelte_on_off[0];` or `CentraStringa(testi->titolo_vettura, 3, 12)`.
//
// Where each member is shown (screens by their routine):
//
// Connection and main menu (main, DisegnaMenuIniziale, MessaggioErrore, time-out screen)
//   connessione_in_corso      start-up, column 14 row 12, while the ECU is searched
//   impossibile_connettersi   message screen when no port answers (ends with a line feed)
//   errore_connessione        message screen when the identification handshake fails
//   titolo_menu_iniziale      main-menu title (22 characters in Italian)
//   menu_gen[4]               main-menu items; [0] is also the live-view title, [2] the
//                             software-configuration title, [3] the file-management title
//   uscita_menu               main-menu exit line, column 10 row 23
//   errore_timeout            time-out screen of every ECU transaction
//   premere_un_tasto          second line of every message screen, column 12 row 14
//
// Live-value view (VisualizzazioneParametri) and value printing
//   menu_view[6]              the six value lines, 35 characters each
//   etichetta_lambda          indicator label at column 64, row 7 ("TPS" is comuni.tps)
//   unita_giri                " RPM" after an engine speed
//   unita_milli               " msec" after a time in milliseconds (StampaMilli)
//   unita_secondi             " sec" after a time in seconds (StampaTempo, square wave)
//
// Vehicle configuration (Settaggio, StampaSettaggi menu 0, choice screens)
//   menu_vettura[18]          item names: the table rows and the titles of their screens
//   scelte_accensione[6]      ignition type (row 0)
//   scelte_segnale_giri[2]    engine-speed signal (row 1)
//   scelte_tps[6]             TPS type (row 3)
//   scelte_sonda[6]           lambda-sensor type (row 4)
//   scelte_emulazione[3]      emulation type (row 5); [1] is also the square-wave name
//   scelte_on_off[2]          [0] off, [1] on: cut-off, the off state of rows 9 and 14,
//                             and the on/off rows of the software tables
//   scelte_guida[2]           driving type (row 15)
//   titolo_vettura            vehicle settings-table title
//   intestazione_tabella      column headings of every settings table (ScrittaSettaggi)
//   piede_premere             footer piece 1, settings tables and software menu
//   piede_per_uscire_o        settings-table footer piece 3 (piece 2 is comuni.esc)
//   piede_spazio              settings-table footer piece 4
//   piede_visualizzazione     settings-table footer piece 5
//   possibile_scelta          heading of every choice list
//   conferma_cancellazione_eeprom  EEPROM erase screen, column 10 row 6
//   esc_per_uscire            EEPROM erase screen, column 10 row 8
//
// Software configuration (ConfigurazioneSoftware, password, the four parameter menus)
//   piede_per_uscire          software-menu footer piece 3 (pieces 1, 2: piede_premere, comuni.esc)
//   software.menu_conf_in[4]  software-menu items
//   software.richiesta_password  password screen title, row 5
//   software.password_errata  wrong-password message, column 30 row 8
//   software.titolo_minimo, titolo_crociera, titolo_potenza, titolo_altre
//                             settings-table titles of the four parameter menus
//   software.menu_minimo[9]   idle rows (ConfigurazioneMinimo)
//   software.menu_fuori_minimo[8]  cruise rows (ConfigurazioneFuoriMinimo)
//   software.menu_sbananata[13]    maximum-power rows (ConfigurazioneSbananata)
//   software.menu_altre_configurazioni[7]  other-settings rows (AltreConfigurazioni)
//   software.tipo_tps_sban[3] maximum-power row 5 choices
//   software.tipo_cutoff[3]   other-settings row 3 choices (row 4: comuni.tipo_decelerata)
//   software.massima_potenza  maximum-power table, row 0 when on
//
// Value-entry prompts, column 10 row 8 (row 17 on the square-wave screen), by range
//   immettere_1200_5000_rpm, immettere_20_240, immettere_5_1275_sec, immettere_0_1_sec,
//   immettere_0_5_v, immettere_0_255, immettere_0_05_v, immettere_2_255_msec,
//   immettere_oltre_05_v, immettere_piu_meno_100, immettere_0_25_v, immettere_0_255_msec,
//   immettere_0_51_sec, immettere_500_5000_rpm, immettere_0_100, immettere_0_1305_sec,
//   immettere_1_255
//
// Square-wave emulation (CostruzioneOnda, StampaValoriOnda)
//   scelte_onda[2]            standard or built wave, rows 8 and 10
//   titolo_onda               menu title
//   domande_onda[4]           labels of the four questions, column 14 row 15
//   titolo_riepilogo_onda     title of the wave summary
//   riepilogo_onda[4]         summary lines, column 10 rows 5, 7, 9, 11
//
// Configuration files and browser (GestioneFile, InserisciNome, the browser)
//   menu_file[2]              file-management items, column 10 rows 10 and 12
//   esc_per_uscire_file       file-management exit hint, column 10 row 23
//   richiesta_nome_file       name prompt of a save
//   file_esistente            overwrite question
//   file_accesso_negato       the file cannot be created or written (a save)
//   file_inaccessibile        the chosen file is missing or cannot be read (a load)
//   caricamento_interrotto    a load stopped part-way: the ECU's own bytes were written back
//   caricamento_parziale      a load stopped part-way and writing back failed too
//   conferma_cancellazione_file  delete question
//   cancellazione_impossibile deletion failed
//   titolo_lista_file         browser title, followed by the directory
//   continua                  more entries on the next page, from column 65 row 22
//   troppi_file               too many configuration files (the program then ends)
//
// Printed on stderr after the program ends without a connection
//   centralina_straniera      the port's ECU answered with another customer code: the port's
//                             number, that code, this build's code (%d %u %u)
//
// The platform's own notices (platform/notices.h), handed to it at start
//   piattaforma.*             one for each member of platform::Notices, with its conversions

// One text of the catalogue. Built only from a constant, never defaulted.
struct Testo {
  const char* s;
  consteval Testo(const char* t) : s(t) {}
  constexpr operator const char*() const { return s; }
};

// The software configuration. The Polish build shows these screens in Italian (apart from
// one idle row), so they form one group that a catalogue can take over whole.
struct TestiSoftware {
  Testo menu_conf_in[4];
  Testo richiesta_password;
  Testo password_errata;
  Testo titolo_minimo;
  Testo titolo_crociera;
  Testo titolo_potenza;
  Testo titolo_altre;
  Testo menu_minimo[9];
  Testo menu_fuori_minimo[8];
  Testo menu_sbananata[13];
  Testo menu_altre_configurazioni[7];
  Testo tipo_tps_sban[3];
  Testo tipo_cutoff[3];
  Testo massima_potenza;
};

// The platform's own notices, in the order of platform::Notices and with its conversions.
struct TestiPiattaforma {
  Testo terminale_piccolo;         // on a terminal smaller than the screen (%d %d %d %d)
  Testo non_un_terminale;          // standard input or output not a terminal (%s: the program)
  Testo terminale_inutilizzabile;  // curses refuses the terminal (%s: its type)
  Testo tipo_terminale_assente;    // stands for the type when TERM is not set
  Testo fine_per_segnale;          // after a fatal signal (%s %s: the program, the signal)
  Testo porta_non_disponibile;     // a port without a device (%s %s: the port, why)
  Testo non_una_porta_seriale;     // the why for a file, a folder, a FIFO, a socket (%s: the path)
  Testo porta_muta;                // a port whose device sent nothing back (%s: the port)
  Testo porta_eco;                 // a port whose device sent back only our own bytes (%s)
  Testo porta_rumore;              // a port whose device sent other bytes (%s %lu: how many)
  Testo traccia_non_aperta;        // ZEL_TRACE cannot be opened (%s %s: the path, why)
  Testo registro_non_aperto;       // ZEL_LOG cannot be opened (%s %s)
  Testo registro_interrotto;       // writing ZEL_LOG failed (%s %s)
};

struct Catalogo {
  Testo connessione_in_corso;
  Testo impossibile_connettersi;
  Testo errore_connessione;
  Testo titolo_menu_iniziale;
  Testo menu_gen[4];
  Testo uscita_menu;
  Testo errore_timeout;
  Testo premere_un_tasto;

  Testo menu_view[6];
  Testo etichetta_lambda;
  Testo unita_giri;
  Testo unita_milli;
  Testo unita_secondi;

  Testo menu_vettura[18];
  Testo scelte_accensione[6];
  Testo scelte_segnale_giri[2];
  Testo scelte_tps[6];
  Testo scelte_sonda[6];
  Testo scelte_emulazione[3];
  Testo scelte_on_off[2];
  Testo scelte_guida[2];

  Testo titolo_vettura;
  Testo intestazione_tabella;
  Testo piede_premere;
  Testo piede_per_uscire_o;
  Testo piede_spazio;
  Testo piede_visualizzazione;
  Testo possibile_scelta;
  Testo conferma_cancellazione_eeprom;
  Testo esc_per_uscire;
  Testo piede_per_uscire;
  TestiSoftware software;

  Testo immettere_1200_5000_rpm;
  Testo immettere_20_240;
  Testo immettere_5_1275_sec;
  Testo immettere_0_1_sec;
  Testo immettere_0_5_v;
  Testo immettere_0_255;
  Testo immettere_0_05_v;
  Testo immettere_2_255_msec;
  Testo immettere_oltre_05_v;
  Testo immettere_piu_meno_100;
  Testo immettere_0_25_v;
  Testo immettere_0_255_msec;
  Testo immettere_0_51_sec;
  Testo immettere_500_5000_rpm;
  Testo immettere_0_100;
  Testo immettere_0_1305_sec;
  Testo immettere_1_255;

  Testo scelte_onda[2];
  Testo titolo_onda;
  Testo domande_onda[4];
  Testo titolo_riepilogo_onda;
  Testo riepilogo_onda[4];

  Testo menu_file[2];
  Testo esc_per_uscire_file;
  Testo richiesta_nome_file;
  Testo file_esistente;
  Testo file_accesso_negato;
  Testo file_inaccessibile;
  Testo caricamento_interrotto;
  Testo caricamento_parziale;
  Testo conferma_cancellazione_file;
  Testo cancellazione_impossibile;
  Testo titolo_lista_file;
  Testo continua;
  Testo troppi_file;

  Testo centralina_straniera;
  TestiPiattaforma piattaforma;
};

// Texts that every build shows unchanged.
struct TestiComuni {
  // Formats.
  Testo formato_voce_menu;  // " %d. %s": a numbered main-menu line
  Testo formato_numero;     // "%d. ": the number of a software-menu item
  Testo formato_ss;         // "%s%s": a value followed by its unit
  Testo formato_s;          // "%s"
  Testo formato_volt;       // "%s V": a voltage
  Testo formato_negativo;   // "-%s": a negative actuator position
  Testo formato_c;          // "%c": one character
  Testo formato_riga;       // "%s\n"
  Testo formato_intero;     // "%d": a number turned into text
  Testo formato_naturale;   // "%u": an unsigned number turned into text

  // Marks and fixed words.
  Testo cursore_file;        // "->": browser cursor
  Testo freccia;             // "-->": list marker
  Testo cancella_freccia;    // three blanks over the list marker or the browser cursor
  Testo non_attivo;          // "------": a row whose value does not count
  Testo vuoto;               // the empty text: rows 9 and 14 of the vehicle table when on
  Testo spazio;              // one blank over a password "*"
  Testo cancella_spia;       // two blanks over a live-view indicator
  Testo cancella_valore;     // 14 blanks over a live value
  Testo esc;                 // "<ESC>", inside the footers
  Testo dir;                 // "<DIR>" beside a directory in the browser
  Testo tps;                 // "TPS": live-view indicator label
  Testo cut_off;             // "CUT-OFF": vehicle row 11
  Testo standard;            // "STANDARD": first choice of the speed signal, tipo_tps_sban, tipo_cutoff
  Testo cento;               // "100": stands in for an empty maximum-power entry
  Testo asterisco;           // "*": password echo
  Testo tipo_decelerata[6];  // cut-off deceleration margins, "50%" to "1.5%"

  // Files.
  Testo estensione;           // ".zel"
  Testo tutti_i_file;         // "*.*"
  Testo drive_a;              // "a:"
  Testo directory_corrente;   // "."
  Testo directory_madre;      // ".."
  Testo separatore;           // "\"
  Testo modo_lettura;         // "rb": a load opens its file for reading only
  Testo percorso_accorciato;  // "...": the steps left out of a directory too long to show
  Testo fine_file;            // "\n\n": the two bytes after a saved settings block
};

inline constexpr TestiComuni comuni = {
    .formato_voce_menu = " %d. %s",
    .formato_numero = "%d. ",
    .formato_ss = "%s%s",
    .formato_s = "%s",
    .formato_volt = "%s V",
    .formato_negativo = "-%s",
    .formato_c = "%c",
    .formato_riga = "%s\n",
    .formato_intero = "%d",
    .formato_naturale = "%u",
    .cursore_file = "->",
    .freccia = "-->",
    .cancella_freccia = "   ",
    .non_attivo = "------",
    .vuoto = "",
    .spazio = " ",
    .cancella_spia = "  ",
    .cancella_valore = "              ",
    .esc = "<ESC>",
    .dir = "<DIR>",
    .tps = "TPS",
    .cut_off = "CUT-OFF",
    .standard = "STANDARD",
    .cento = "100",
    .asterisco = "*",
    .tipo_decelerata = {"50%", "25%", "12%", "6%", "3%", "1.5%"},
    .estensione = ".zel",
    .tutti_i_file = "*.*",
    .drive_a = "a:",
    .directory_corrente = ".",
    .directory_madre = "..",
    .separatore = "\\",
    .modo_lettura = "rb",
    .percorso_accorciato = "...",
    .fine_file = "\n\n",
};

// The catalogue the program shows: its build's language. The test library zel_messages_all
// starts it at Italian and lets a test point it at another language.
extern const Catalogo* testi;

extern const Catalogo catalogo_it;
extern const Catalogo catalogo_in;
extern const Catalogo catalogo_pl;
