// The Polish catalogue, written without diacritics.
#include "messages/catalogo.h"
#include "software_it.h"

// The software configuration stays in Italian, except the idle hysteresis row.
consteval TestiSoftware software_polacco() {
  // Works on a local copy because software_it is a shared constant that the Italian catalogue uses
  // as it stands; the override below must not reach it. Every text not replaced afterwards stays
  // as copied, so an edit to software_it shows up in Polish too, without any change here.
  TestiSoftware t = software_it;
  // The index counts from zero, so 7 is the eighth row of the idle menu, the place where the
  // English catalogue has "TPS HYSTERESYS", between the locked idle voltage (6) and the Mono Bosch
  // hysteresis (8). Nothing ties the number to the row's meaning: if a row is inserted or removed
  // before it, the build still succeeds and the Polish text replaces the wrong label, so the index
  // must move along with the row. An index beyond the end of the array would be rejected at
  // compile time, since this function is evaluated only there.
  t.menu_minimo[7] = "HISTEREZA TPS";
  // Returned by value, so the patched set becomes part of the constant that calls this function
  // and no work is left for run time. The string literal assigned above has static storage and
  // stays valid after the local copy is gone. Text built in a temporary buffer could not be
  // returned this way, because the result has to be a constant expression.
  return t;
}

// The software menu label, voce_software_it, stays Italian like most of the texts behind it, which
// come from software_polacco(). In scelte_onda the first choice is spelled out in Polish, while
// scelte_segnale_giri keeps comuni.standard, so a change to the shared word reaches only the
// second. Formats take their arguments in the same order as the Italian ones: centralina_straniera
// with 1, 5 and 7 reads "COM1: centralka z kodem klienta 5, nie tego programu (7)". Units keep
// their leading space, which separates them from the number before them, and " obr/min" is four
// characters longer than " RPM", which matters wherever columns are tight.
constexpr Catalogo catalogo_pl = {
    .connessione_in_corso = "Laczenie z centralka  ...  Prosze czekac",
    .impossibile_connettersi = "POLACZENIE NIEMOZLIWE ... \n",
    .errore_connessione = "BLAD POLACZENIA !\n",
    .titolo_menu_iniziale = "OBSLUGA PROGRAMU ZEL",
    .menu_gen =
        {
            "WYSWIETLANIE PARAMETROW",
            "LISTA WYBORU KONFIGURACJI",
            voce_software_it,
            "ZARZADZANIE KARTOTEKAMI",
        },
    .uscita_menu = "Q - WYJSCIE",
    .errore_timeout = "BLAD CZASU WYJSCIA",
    .premere_un_tasto = "Nacisnac dowolny klawisz azeby kontynuowac",
    .menu_view =
        {
            "PREDKOSC OBROTOWA ............... =",
            "WARTOSC LAMBDA .................. =",
            "WARTOSC TPS ..................... =",
            "BIEG JALOWY TPS ................. =",
            "POZYCJA ATUATORA ................ =",
            "POZYCJA WYJSCIOWA ATUATORA ...... =",
        },
    .etichetta_lambda = "SONDA LAMBDA",
    .unita_giri = " obr/min",
    .unita_milli = " msek",
    .unita_secondi = " sek",
    .menu_vettura =
        {
            "TYP ZAPLONU",
            "SYGNAL PREDKOSCI OBROTOWEJ",
            "CZAS NAKLADANIA FAZ",
            "RODZAJ TPS",
            "TYP SONDY LAMBDA",
            "RODZAJ EMULACJI",
            "CZAS OPOZNIENIA ODCZYTU SONDY",
            "MAKSYMALNE OTWARCIE ATUATORA",
            "MINIMALNE OTWARCIE ATUATORA",
            "POZYCJA PRZY PRZYSPIESZENIU",
            "NAPIECIE TPS PRZY PRZYSPIESZENIU",
            comuni.cut_off,
            "PREDKOSC OBROTOWA ODLACZENIA CUT-OFF",
            "POZYCJA ATUATORA DLA CUT-OFF",
            "POLOZENIE WYJSCIOWE ATUATORA",
            "RODZAJ JAZDY",
            "HISTEREZA TPS BIEGU JALOWEGO",
            "KASOWANIE PAMIECI",
        },
    .scelte_accensione =
        {
            "4 CYLINDRY",
            "5 CYLINDROW",
            "6 CYLINDROW",
            "8 CYLINDROW",
            "CEWKA PODWOJNA",
            "CEWKA POJEDYNCZ",
        },
    .scelte_segnale_giri =
        {
            comuni.standard,
            "SLABY SYGNAL",
        },
    .scelte_tps =
        {
            "LINIOWY 0 - 5 V",
            "LINIOWY 5 - 0 V",
            "MIKROWYLACZNIK 0 - 12 V",
            "MIKROWYLACZNIK 12 - 0 V",
            "MONOWTRYSK BOSCH",
            "BEZ TPS",
        },
    .scelte_sonda =
        {
            "0 - 1 V",
            "0 - 5 V typ A",
            "0 - 5 V typ B",
            "5 - 0 V typ A",
            "5 - 0 V typ B",
            "0.8 - 1.6 V",
        },
    .scelte_emulazione =
        {
            "MASA",
            "FALA PROSTOKATNA",
            "OBWOD OTWARTY",
        },
    .scelte_on_off =
        {
            "WYLACZONY",
            "WLACZONY  ",
        },
    .scelte_guida =
        {
            "NORMALNY",
            "EKONOMICZNY",
        },
    .titolo_vettura = "WYBOR KONFIGURACJI POJAZDU",
    .intestazione_tabella = "RODZAJ USTAWIENIA                     USTAWIENIE AKTUALNE",
    .piede_premere = "NACISNAC ",
    .piede_per_uscire_o = " ABY WYJSC, LUB ",
    .piede_spazio = "<KLAWISZ SPACJI>",
    .piede_visualizzazione = " DLA WYSWIETLANIA KONFIGURACJI",
    .possibile_scelta = "MOZLIWY WYBOR",
    .conferma_cancellazione_eeprom = "Nacisnac <ENTER> dla skasowania pamieci",
    .esc_per_uscire = "lub <ESC> azeby wyjsc",
    .piede_per_uscire = " WYJSCIE",
    .software = software_polacco(),
    .immettere_1200_5000_rpm = "WPISAC WARTOSC [1200 - 5000 obr/min]",
    .immettere_20_240 = "WPISAC WARTOSC [20 - 240]",
    .immettere_5_1275_sec = "WPISAC WARTOSC [5 - 1275 sek]",
    .immettere_0_1_sec = "WPISAC WARTOSC [0 - 1 sek]",
    .immettere_0_5_v = "WPISAC WARTOSC [0 - 5 V]",
    .immettere_0_255 = "WPISAC WARTOSC [0 - 255]",
    .immettere_0_05_v = "WPISAC WARTOSC [0 - 0.5 V]",
    .immettere_2_255_msec = "WPISAC WARTOSC [2 - 255 msek]",
    .immettere_oltre_05_v = "WPISAC WARTOSC [>0.5 V]",
    .immettere_piu_meno_100 = "WPISAC WARTOSC [-100 - +100]",
    .immettere_0_25_v = "WPISAC WARTOSC [0 - 2.5 V]",
    .immettere_0_255_msec = "WPISAC WARTOSC [0 - 255 msek]",
    .immettere_0_51_sec = "WPISAC WARTOSC [0 - 5.1 sek]",
    .immettere_500_5000_rpm = "WPISAC WARTOSC [500 - 5000 obr/min]",
    .immettere_0_100 = "WPISAC WARTOSC [0 - 100]",
    .immettere_0_1305_sec = "WPISAC WARTOSC [0 - 1305 sek]",
    .immettere_1_255 = "WPISAC WARTOSC [1 - 255]",
    .scelte_onda =
        {
            "STANDARDOWY",
            "FALA KONSTRUOWANA",
        },
    .titolo_onda = "WYBOR EMULACJI FALI PROSTOKATNEJ",
    .domande_onda =
        {
            "CZAS TRWANIA POZIOMU GORNEGO FALI",
            "CZAS TRWANIA POZIOMU DOLNEGO FALI",
            "CZAS TRWANIA BRAKU SYGNALU",
            "ILOSC FAL PRZED BRAKIEM SYGNALU",
        },
    .titolo_riepilogo_onda = "KONSTRUOWANIE FALI PROSTOKATNEJ",
    .riepilogo_onda =
        {
            "CZAS POZIOMU GORNEGO = ",
            "CZAS POZIOMU DOLNEGO = ",
            "CZAS BRAKU SYGNALU = ",
            "ILOSC IMPULSOW PRZED BRAKIEM SYGNALU = ",
        },
    .menu_file =
        {
            "1. ZAPIS KONFIGURACJI DO KARTOTEKI",
            "2. WPROWADZANIE KONFIGURACJI Z KARTOTEKI",
        },
    .esc_per_uscire_file = "<ESC> - WYJSCIE",
    .richiesta_nome_file = "WPISZ NOWA NAZWE KARTOTEKI: ",
    .file_esistente = "KARTOTEKA ISTNIEJE, CZY ZASTAPIC: [Y/N]",
    .file_accesso_negato = "NIEMOZLIWY ZAPIS KARTOTEKI",
    .file_inaccessibile = "NIEMOZLIWY ODCZYT KARTOTEKI",
    .caricamento_interrotto = "wprowadzanie przerwane: ustawienia centralki przywrocone",
    .caricamento_parziale = "wprowadzanie przerwane: centralka ma tylko czesc konfiguracji",
    .conferma_cancellazione_file = "CZY NA PEWNO SKASOWAC KARTOTEKE [Y/N]",
    .cancellazione_impossibile = "SKASOWANIE KARTOTEKI NIEMOZLIWE",
    .titolo_lista_file = "KATALOG KARTOTEK ",
    .continua = "Kontynuacja ...",
    .troppi_file = "BLAD: ZBYT DUZO OTWARTYCH KARTOTEK\n",
    .centralina_straniera = "COM%d: centralka z kodem klienta %u, nie tego programu (%u)",
    .piattaforma =
        {
            .terminale_piccolo = "Terminal za maly: potrzeba %d x %d, jest %d x %d.",
            .non_un_terminale = "%s: standardowe wejscie i wyjscie musza byc terminalem",
            .terminale_inutilizzabile = "nie mozna uzyc terminala (TERM=%s)",
            .tipo_terminale_assente = "nie ustawiony",
            .fine_per_segnale = "%s: zakonczony sygnalem %s",
            .porta_non_disponibile = "%s niedostepny: %s",
            .non_una_porta_seriale = "%s: to nie jest port szeregowy",
            .porta_muta = "%s: brak odpowiedzi, urzadzenie nic nie wyslalo",
            .porta_eco = "%s: wrocily tylko nasze bajty (echo lub petla, brak centralki)",
            .porta_rumore =
                "%s: %lu bajtow, ktore nie sa odpowiedzia centralki (zaklocenia lub inna predkosc)",
            .traccia_non_aperta = "ZEL_TRACE: nie mozna otworzyc %s: %s; linie nie sa sledzone",
            .registro_non_aperto = "ZEL_LOG: nie mozna otworzyc %s: %s; wyswietlanie nie jest zapisywane",
            .registro_interrotto = "ZEL_LOG: zapis %s nieudany: %s; zapis konczy sie tutaj",
        },
};
