// The English catalogue.
#include "messages/catalogo.h"

// Fills one constant Catalogo with the English wording, fixed at compile time. Designated
// initialisers must follow the order in which Catalogo declares its members, and a member not
// named here takes its default. Inside the arrays only position ties a text to its meaning, so a
// row keeps the same index in each language: menu_vettura[11] is comuni.cut_off in all three
// catalogues. Entries from comuni are shared wording, so a change there shows up in several menus
// at once. The ranges in the immettere_ prompts are plain text: editing one changes what is
// displayed and enforces nothing here.
constexpr Catalogo catalogo_in = {
    .connessione_in_corso = "Connection  ...  please wait ...",
    .impossibile_connettersi = "CONNECTION IMPOSSIBLE ...\n",
    .errore_connessione = "CONNECTION ERROR !\n",
    .titolo_menu_iniziale = "SELF-LEARNING FEEDBACK Z.E.L.",
    .menu_gen =
        {
            "PARAMETERS SHOW",
            "CONFIGURATION MENU",
            "SOFTWARE CONFIGURATION MENU",
            "FILE MANAGEMENT",
        },
    .uscita_menu = "Q. QUIT",
    .errore_timeout = "TIMEOUT ERROR",
    .premere_un_tasto = "Press any key to continue",
    .menu_view =
        {
            "RPM ............................. =",
            "O2 SENSOR VOLTAGE ............... =",
            "TPS VOLTAGE ..................... =",
            "IDLE TPS VOLTAGE ................ =",
            "ACTUATOR POSITION ............... =",
            "DEFAULT POSITION ................ =",
        },
    .etichetta_lambda = "O2 SENSOR",
    .unita_giri = " RPM",
    .unita_milli = " msec",
    .unita_secondi = " sec",
    .menu_vettura =
        {
            "IGNITION TYPE",
            "RPM SIGNAL TYPE",
            "OVERLAP TIME",
            "TPS TYPE",
            "O2 SENSOR TYPE",
            "O2 SIMULATION",
            "OPEN LOOP STARTING TIME",
            "MAXIMUM ACTUATOR POSITION",
            "MINIMUM ACTUATOR POSITION",
            "POSITION FOR OVERBOOST",
            "TPS VOLTAGE FOR OVERBOOST",
            comuni.cut_off,
            "RPM TURN-OFF CUT-OFF",
            "ACTUATOR POSITION IN CUT-OFF",
            "DEFAULT POSITION LOCKED",
            "DRIVING TYPE",
            "TPS HYSTERESIS ",
            "ERASING EEPROM",
        },
    .scelte_accensione =
        {
            "4 CYLINDERS",
            "5 CYLINDERS",
            "6 CYLINDERS",
            "8 CYLINDERS",
            "COILPACK",
            "ONE COIL FOR CYLINDER",
        },
    .scelte_segnale_giri =
        {
            comuni.standard,
            "SMALL SIGNAL",
        },
    .scelte_tps =
        {
            "LINEAR 0-5 V",
            "LINEAR 5-0 V",
            "SWITCH 0-12 V",
            "SWITCH 12-0 V",
            "MONOBOSCH",
            "WITHOUT TPS",
        },
    .scelte_sonda =
        {
            "0-1 V",
            "0-5 V A type",
            "0-5 V B type",
            "5-0 V A type",
            "5-0 V B type",
            "0.8-1.6 V",
        },
    .scelte_emulazione =
        {
            "ALWAYS LEAN",
            "SQUARE WAVE",
            "O2 SENSOR OPEN CIRCUIT",
        },
    .scelte_on_off =
        {
            "OFF",
            "ON",
        },
    .scelte_guida =
        {
            "NORMAL",
            "ECONOMY",
        },
    .titolo_vettura = "VEHICLE CONFIGURATION MENU",
    .intestazione_tabella = "SETTING TYPE                        ACTUAL SETTING",
    .piede_premere = "PRESS ",
    .piede_per_uscire_o = " FOR QUIT PRESS ",
    .piede_spazio = "<SPACE BAR>",
    .piede_visualizzazione = " FOR SHOW PARAMETERS",
    .possibile_scelta = "POSSIBLE CHOICE",
    .conferma_cancellazione_eeprom = "PRESS <ENTER> FOR EEPROM ERASING",
    .esc_per_uscire = "OR <ESC> FOR QUIT",
    .piede_per_uscire = " to QUIT",
    .software =
        {
            .menu_conf_in =
                {
                    "IDLE   configuration",
                    "CRUISE configuration",
                    "POWER  configuration",
                    "OTHERS",
                },
            .richiesta_password = "INSERT PASSWORD TO CONTINUE OR PRESS <ESC>",
            .password_errata = "INVALID PASSWORD",
            .titolo_minimo = "IDLE CONFIGURATION MENU",
            .titolo_crociera = "CRUISE CONFIGURATION MENU",
            .titolo_potenza = "POWER CONFIGURATION MENU",
            .titolo_altre = "OTHERS CONFIGURATION",
            .menu_minimo =
                {
                    "O2 VOLTAGE REFERENCE (IDLE)",
                    "TIME FOR STEP TO RICH (IDLE)",
                    "TIME FOR STEP TO LEAN (IDLE)",
                    "POSSIBLE STEPS NUMBER OVER DEFAULT (IDLE)",
                    "POSSIBLE STEPS NUMBER UNDER DEFAULT (IDLE)",
                    "ACTUATOR POSITION ENTERING IN IDLE (DEFAULT +/-)",
                    "TPS IDLE VOLTAGE LOCKED",
                    "TPS HYSTERESYS",
                    "MONO BOSCH HYSTERESYS",
                },
            .menu_fuori_minimo =
                {
                    "O2 VOLTAGE REFERENCE (CRUISE)",
                    "TIME FOR STEP TO RICH (CRUISE)",
                    "TIME FOR STEP TO LEAN (CRUISE)",
                    "FAST STEPS TO RICH AFTER LEAN (CRUISE)",
                    "FIRST STEP TO LEAN DELAY AFTER RICH (CRUISE)",
                    "POSSIBLE STEPS NUMBER OVER DEFAULT (CRUISE)",
                    "POSSIBLE STEPS NUMBER UNDER DEFAULT (CRUISE)",
                    "ACTUATOR POSITION EXITING TO IDLE (DEFAULT +/-)",
                },
            .menu_sbananata =
                {
                    "POWER MANAGEMENT",
                    "O2 VOLTAGE REFERENCE (POWER)",
                    "FAST STEPS TO RICH AFTER LEAN (POWER)",
                    "TIME BETWEEN TWO CARBURATION TEST (POWER)",
                    "DOWN FAST STEPS FOR CARBURATION TEST (POWER)",
                    "TPS MANAGEMENT FOR POWER",
                    "TPS VOLTAGE FOR POWER",
                    "RPM FOR POWER",
                    "TIME FOR STEP TO RICH (POWER)",
                    "TIME FOR STEP TO LEAN (POWER)",
                    "TIME FOR STEP TO LEAN FIRST TIME POWER MODE",
                    "OPEN LOOP IN POWER MODE",
                    "ACTUATOR POSITION IN OPEN LOOP",
                },
            .menu_altre_configurazioni =
                {
                    "STEPS NUMBER OVER DEFAULT LIMITATE IN SMALL LOAD",
                    "POSSIBLE STEPS NUMBER OVER DEFAULT (SMALL LOAD)",
                    "STEPS UNDER DEFAULT IN ECONOMY MODE",
                    "MANAGEMENT CUT-OFF",
                    "DECREMENT RPM FOR CUT-OFF",
                    "TPS VOLTAGE FOR LEARNING AREA",
                    "ACTUATOR POSITION WITH O2 COLD (DEFAULT +/-)",
                },
            .tipo_tps_sban =
                {
                    comuni.standard,
                    "LOCKED",
                    "ALWAYS POWER",
                },
            .tipo_cutoff =
                {
                    comuni.standard,
                    "WITH INJECTOR SIGNAL",
                    "WITH DECELERATION",
                },
            .massima_potenza = "POWER",
        },
    .immettere_1200_5000_rpm = "INSERT A VALUE [1200 - 5000 rpm]:",
    .immettere_20_240 = "INSERT A VALUE [20 - 240]:",
    .immettere_5_1275_sec = "INSERT A VALUE [5 - 1275 sec]:",
    .immettere_0_1_sec = "INSERT A VALUE [0 - 1 sec]",
    .immettere_0_5_v = "INSERT A VALUE [0 - 5 V]:",
    .immettere_0_255 = "INSERT A VALUE [0 - 255]:",
    .immettere_0_05_v = "INSERT A VALUE [0 - 0.5 V]:",
    .immettere_2_255_msec = "INSERT A VALUE [2 - 255 msec]",
    .immettere_oltre_05_v = "INSERT A VALUE [ >0.5 V]",
    .immettere_piu_meno_100 = "INSERT A VALUE [-100 - +100]:",
    .immettere_0_25_v = "INSERT A VALUE [0 - 2.5 V]:",
    .immettere_0_255_msec = "INSERT A VALUE [0 - 255 msec]",
    .immettere_0_51_sec = "INSERT A VALUE [0 - 5.1 sec]",
    .immettere_500_5000_rpm = "INSERT A VALUE [500 - 5000 rpm]:",
    .immettere_0_100 = "INSERT A VALUE [0 - 100]",
    .immettere_0_1305_sec = "INSERT A VALUE [0 - 1305 sec]",
    .immettere_1_255 = "INSERT A VALUE [1 - 255]",
    .scelte_onda =
        {
            comuni.standard,
            "BUILD WAVE",
        },
    .titolo_onda = "SQUARE WAVE SIMULATION MENU",
    .domande_onda =
        {
            "SQUARE WAVE HIGH LEVEL TIME",
            "SQUARE WAVE LOW LEVEL TIME",
            "O2 OPEN CIRCUIT TIME",
            "NUMBER OF WAVES BEFORE O2 OPEN CIRCUIT",
        },
    .titolo_riepilogo_onda = "BUILD SQUARE WAVE",
    .riepilogo_onda =
        {
            "HIGH TIME = ",
            "LOW TIME = ",
            "O2 OPEN CIRCUIT TIME = ",
            "NUMBER OF WAWES BEFORE O2 OPEN CIRCUIT = ",
        },
    .menu_file =
        {
            "1. SAVE CONFIGURATION FILE",
            "2. LOAD CONFIGURATION FILE",
        },
    .esc_per_uscire_file = "<ESC> for quit",
    .richiesta_nome_file = "INSERT THE NEW FILE NAME: ",
    .file_esistente = "FILE EXIST, OVERWRITE: [Y/N]",
    .file_accesso_negato = "IMPOSSIBLE TO WRITE FILE",
    .file_inaccessibile = "IMPOSSIBLE TO READ FILE",
    .caricamento_interrotto = "load interrupted: ECU settings restored",
    .caricamento_parziale = "load interrupted: the ECU holds a partial load",
    .conferma_cancellazione_file = "ARE YOU SURE TO ERASE THE FILE [Y/N]",
    .cancellazione_impossibile = "IMPOSSIBLE ERASE THE FILE",
    .titolo_lista_file = "FILE LIST FROM DIRECTORY ",
    .continua = "Continue ...",
    .troppi_file = "ERROR: TOO MANY FILES\n",
};
