// The Italian catalogue.
#include "messages/catalogo.h"
#include "software_it.h"

// Fills the Italian Catalogo at compile time, taking its software configuration texts whole from
// software_it, which the Polish catalogue also starts from. Some entries are printf-style formats,
// so the type and order of their conversions are a contract with the arguments: terminale_piccolo
// given 80, 25, 60, 20 reads "servono 80 x 25, ora 60 x 20", and porta_rumore takes a string and
// then an unsigned long. Reword around the conversions, but keep their sequence the same as in the
// Polish entries. The menu_view rows are dotted out to 35 characters so that their equals signs
// line up, and a changed label needs its dots recounted.
constexpr Catalogo catalogo_it = {
    .connessione_in_corso = "CONNESSIONE CON LA CENTRALINA, ATTENDERE ....",
    .impossibile_connettersi = "IMPOSSIBILE CONNETTERSI.....\n",
    .errore_connessione = "ERRORE DI CONNESSIONE !",
    .titolo_menu_iniziale = "AUTOREGISTRANTE Z.E.L.",
    .menu_gen =
        {
            "VISUALIZZAZIONE PARAMETRI",
            "MENU DI CONFIGURAZIONE",
            voce_software_it,
            "GESTIONE FILE",
        },
    .uscita_menu = "Q. USCITA",
    .errore_timeout = "ERRORE DI TIMEOUT",
    .premere_un_tasto = "Premere un tasto per continuare",
    .menu_view =
        {
            "GIRI ............................ =",
            "VALORE LAMBDA ................... =",
            "VALORE TPS ...................... =",
            "MINIMO TPS ...................... =",
            "POSIZIONE ATTUATORE ............. =",
            "POSIZIONE DEFAULT ............... =",
        },
    .etichetta_lambda = "LAMBDA",
    .unita_giri = " RPM",
    .unita_milli = " msec",
    .unita_secondi = " sec",
    .menu_vettura =
        {
            "TIPO ACCENSIONE",
            "SEGNALE GIRI",
            "TEMPO SOVRAPPOSIZIONE",
            "TIPO TPS",
            "TIPO SONDA LAMBDA",
            "TIPO EMULAZIONE",
            "RITARDO LETTURA SONDA",
            "MASSIMA APERTURA ATTUATORE",
            "MINIMA APERTURA ATTUATORE",
            "POSIZIONE IN AFFONDATA",
            "TPS PER AFFONDATA",
            comuni.cut_off,
            "GIRI STACCA CUT-OFF",
            "POSIZIONE ATTUATORE IN CUT-OFF",
            "IMPOSTA DEFAULT FISSO",
            "TIPO GUIDA",
            "ISTERESI SUL MINIMO TPS",
            "CANCELLAZIONE EEPROM",
        },
    .scelte_accensione =
        {
            "4 CILINDRI",
            "5 CILINDRI",
            "6 CILINDRI",
            "8 CILINDRI",
            "BIBOBINA",
            "MONOBOBINA",
        },
    .scelte_segnale_giri =
        {
            comuni.standard,
            "SEGNALE DEBOLE",
        },
    .scelte_tps =
        {
            "LINEARE 0-5 V",
            "LINEARE 5-0 V",
            "SWITCH 0-12 V",
            "SWITCH 12-0 V",
            "MONOBOSCH",
            "SENZA TPS",
        },
    .scelte_sonda =
        {
            "0-1 V",
            "0-5 V tipo A",
            "0-5 V tipo B",
            "5-0 V tipo A",
            "5-0 V tipo B",
            "0.8-1.6 V",
        },
    .scelte_emulazione =
        {
            "MASSA",
            "ONDA QUADRA",
            "CIRCUITO APERTO",
        },
    .scelte_on_off =
        {
            "DISINSERITO",
            "INSERITO",
        },
    .scelte_guida =
        {
            "NORMALE",
            "ECONOMICA",
        },
    .titolo_vettura = "MENU DI CONFIGURAZIONE VETTURA",
    .intestazione_tabella = "TIPO SETTAGGIO                       SETTAGGIO ATTIVO",
    .piede_premere = "PREMERE ",
    .piede_per_uscire_o = " PER USCIRE O ",
    .piede_spazio = "<SPAZIO>",
    .piede_visualizzazione = " PER VISUALIZZAZIONE PARAMETRI",
    .possibile_scelta = "POSSIBILE SCELTA",
    .conferma_cancellazione_eeprom = "PREMERE <ENTER> PER ESEGUIRE LA CANCELLAZIONE",
    .esc_per_uscire = "O <ESC> PER USCIRE",
    .piede_per_uscire = " PER USCIRE",
    .software = software_it,
    .immettere_1200_5000_rpm = "IMMETTERE UN VALORE [1200 - 5000 rpm]",
    .immettere_20_240 = "IMMETTERE UN VALORE [20 - 240]",
    .immettere_5_1275_sec = "IMMETTERE UN VALORE [5 - 1275 sec]",
    .immettere_0_1_sec = "IMMETTERE UN VALORE [0 - 1 sec]",
    .immettere_0_5_v = "IMMETTERE UN VALORE [0 - 5 V]",
    .immettere_0_255 = "IMMETTERE UN VALORE [0 - 255]",
    .immettere_0_05_v = "IMMETTERE UN VALORE [0 - 0.5 V]",
    .immettere_2_255_msec = "IMMETTERE UN VALORE [2 - 255 msec]",
    .immettere_oltre_05_v = "IMMETTERE UN VALORE [ >0.5 V]",
    .immettere_piu_meno_100 = "IMMETTERE UN VALORE  [-100 - +100]",
    .immettere_0_25_v = "IMMETTERE UN VALORE [0 - 2.5 V]",
    .immettere_0_255_msec = "IMMETTERE UN VALORE [0 - 255 msec]",
    .immettere_0_51_sec = "IMMETTERE UN VALORE [0 - 5.1 sec]",
    .immettere_500_5000_rpm = "IMMETTERE UN VALORE [500 - 5000 rpm]",
    .immettere_0_100 = "IMMETTERE UN VALORE [0 - 100]",
    .immettere_0_1305_sec = "IMMETTERE UN VALORE [0 - 1305 sec]",
    .immettere_1_255 = "IMMETTERE UN VALORE [1 - 255]",
    .scelte_onda =
        {
            comuni.standard,
            "ONDA COSTRUITA",
        },
    .titolo_onda = "MENU EMULAZIONE ONDA QUADRA",
    .domande_onda =
        {
            "DURATA LIVELLO ALTO",
            "DURATA LIVELLO BASSO",
            "DURATA SONDA SCONNESSA",
            "NUMERO ONDE PRIMA DI SONDA SCONNESSA",
        },
    .titolo_riepilogo_onda = "COSTRUZIONE ONDA QUADRA",
    .riepilogo_onda =
        {
            "TEMPO DI ALTO = ",
            "TEMPO DI BASSO = ",
            "TEMPO DI SONDA SCONNESSA = ",
            "NUMERO IMPULSI PRIMA DI SONDA SCONNESSA = ",
        },
    .menu_file =
        {
            "1. SALVA CONFIGURAZIONE SU FILE",
            "2. CARICA CONFIGURAZIONE DA FILE",
        },
    .esc_per_uscire_file = "<ESC> per uscire",
    .richiesta_nome_file = "INSERISCI IL NOME DEL FILE: ",
    .file_esistente = "IL FILE ESISTE GIA', VUOI SOVRASCRIVERE: [Y/N]",
    .file_accesso_negato = "IMPOSSIBILE ACCEDERE AL FILE, ACCESSO NEGATO",
    .file_inaccessibile = "IMPOSSIBILE ACCEDERE AL FILE",
    .caricamento_interrotto = "caricamento interrotto: impostazioni della centralina ripristinate",
    .caricamento_parziale = "caricamento interrotto: la centralina e' caricata solo in parte",
    .conferma_cancellazione_file = "SEI SICURO DI VOLERE CANCELLARE IL FILE [Y/N]",
    .cancellazione_impossibile = "IMPOSSIBILE CANCELLARE IL FILE",
    .titolo_lista_file = "LISTA FILE DELLA DIRECTORY ",
    .continua = "Continua ...",
    .troppi_file = "ERRORE: TROPPI FILE\n",
    .centralina_straniera =
        "COM%d: una centralina con il codice cliente %u, non quello di questo programma (%u)",
    .piattaforma =
        {
            .terminale_piccolo = "Terminale troppo piccolo: servono %d x %d, ora %d x %d.",
            .non_un_terminale = "%s: l'ingresso e l'uscita standard devono essere un terminale",
            .terminale_inutilizzabile = "impossibile usare il terminale (TERM=%s)",
            .tipo_terminale_assente = "non impostato",
            .fine_per_segnale = "%s: terminato dal segnale %s",
            .porta_non_disponibile = "%s non disponibile: %s",
            .non_una_porta_seriale = "%s: non e' una porta seriale",
            .porta_muta = "%s: nessuna risposta, il dispositivo non ha mandato nulla",
            .porta_eco = "%s: sono tornati solo i nostri byte (un'eco o un ponticello, nessuna centralina)",
            .porta_rumore =
                "%s: %lu byte che non sono la risposta di una centralina (disturbi, o un'altra velocita')",
            .traccia_non_aperta = "ZEL_TRACE: impossibile aprire %s: %s; le linee non vengono tracciate",
            .registro_non_aperto =
                "ZEL_LOG: impossibile aprire %s: %s; la visualizzazione non viene registrata",
            .registro_interrotto = "ZEL_LOG: scrittura di %s fallita: %s; il registro finisce qui",
        },
};
