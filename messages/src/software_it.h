/*
 * Builds two compile-time constants: a single menu text and a table that groups the prompts,
 * titles, option lists and value names of the software configuration. Nothing here runs; code that
 * includes the header reads the texts, and inline makes all of it share one object for each
 * constant. The four entries of the opening menu stand in the same order as the four titles after
 * the password texts: idle, cruise, power, others. Each value list takes its first word from
 * comuni, so that wording is kept in one place.
 */
#pragma once
// The Italian texts of the software configuration. The Polish build shows the software
// configuration in Italian too, so both catalogues take these.
#include "messages/catalogo.h"

// Main-menu item 3 of the full menu and title of the software-configuration menu.
inline constexpr Testo voce_software_it = "MENU DI CONFIGURAZIONE SOFTWARE";

// Designated initialisers must follow the order in which TestiSoftware declares its fields, so a
// field moved here without moving its declaration does not compile. Inside a list an entry has no
// label, only its position: "TIPO DI CUT-OFF" is index 3 of menu_altre_configurazioni, and a line
// inserted above it would make it 4. A field left out would still compile, with its default or an
// empty value.
inline constexpr TestiSoftware software_it = {
    .menu_conf_in =
        {
            "CONFIGURAZIONE MINIMO",
            "CONFIGURAZIONE CROCIERA",
            "CONFIGURAZIONE MASSIMA POTENZA",
            "ALTRE CONFIGURAZIONI",
        },
    .richiesta_password = "INSERIRE LA PASSWORD PER CONTINUARE O PREMERE <ESC>",
    .password_errata = "PASSWORD NON CORRETTA",
    .titolo_minimo = "MENU DI CONFIGURAZIONE MINIMO",
    .titolo_crociera = "MENU DI CONFIGURAZIONE CROCIERA",
    .titolo_potenza = "MENU DI CONFIGURAZIONE POTENZA",
    .titolo_altre = "ALTRE CONFIGURAZIONI",
    .menu_minimo =
        {
            "RIFERIMENTO SONDA LAMBDA AL MINIMO",
            "TEMPO TRA DUE PASSI A INGRASSARE AL MINIMO",
            "TEMPO TRA DUE PASSI A SMAGRIRE AL MINIMO",
            "MASSIMA APERTURA ATTUATORE OLTRE DEFAULT",
            "MINIMA APERTURA ATTUATORE SOTTO DEFAULT",
            "POSIZIONE QUANDO ENTRO AL MINIMO",
            "IMPOSTA MINIMO TPS FISSO",
            "ISTERESI SUL MINIMO TPS",
            "ISTERESI PER MONO BOSCH",
        },
    .menu_fuori_minimo =
        {
            "RIFERIMENTO SONDA LAMBDA FUORI MINIMO",
            "TEMPO TRA DUE PASSI A INGRASSARE FUORI MINIMO",
            "TEMPO TRA DUE PASSI A SMAGRIRE FUORI MINIMO",
            "NUMERO PASSI A INGRASSARE AL PRIMO MAGRO",
            "RITARDO A SMAGRIRE AL PRIMO GRASSO",
            "MASSIMA APERTURA ATTUATORE OLTRE DEFAULT",
            "MINIMA APERTURA ATTUATORE SOTTO DEFAULT",
            "POSIZIONE QUANDO ESCO DAL MINIMO",
        },
    .menu_sbananata =
        {
            "TIPO GESTIONE IN POTENZA",
            "RIFERIMENTO SONDA LAMBDA IN POTENZA",
            "NUMERO PASSI CONSECUTIVI AL PRIMO MAGRO",
            "ATTESA TRA DUE TEST SUL MAGRO IN POTENZA",
            "NUMERO PASSI A TESTARE IL MAGRO IN POTENZA",
            "TIPO GESTIONE TPS IN POTENZA",
            "VALORE TPS PER INIZO POTENZA",
            "GIRI RIFERIMENTO PER POTENZA",
            "TEMPO TRA PASSI A INGRASSARE",
            "TEMPO TRA DUE PASSI A SMAGRIRE",
            "TEMPO TRA DUE PASSI A SMAGRIRE PER SGOLFA",
            "OPEN LOOP IN MASSIMA POTENZA",
            "POSIZIONE ATTUATORE IN OPEN LOOP",
        },
    .menu_altre_configurazioni =
        {
            "OPZIONE LIMITE APERTURA TPS APPENA FUORI MINIMO",
            "N PASSI OLTRE DEFAULT TPS APPENA FUORI MINIMO",
            "N PASSI SOTTO DEFAULT IN GUIDA ECONOMICA",
            "TIPO DI CUT-OFF",
            "MARGINE GIRI PER DECELERATA IN CUT-OFF",
            "VALORE TPS INIZIO FASCIA DI APPRENDIMENTO",
            "POSIZIONE ATTUATORE A SONDA FREDDA (DEFAULT +/-)",
        },
    .tipo_tps_sban = {comuni.standard, "BLOCCATO", "SEMPRE POTENZA"},
    .tipo_cutoff = {comuni.standard, "CON INIETTORI", "CON DECELERATA"},
    .massima_potenza = "MASSIMA POTENZA",
};
