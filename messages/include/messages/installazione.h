#pragma once
// The installer's texts. They are the same whatever language is installed: the installer
// itself is not built per language.
//
// Where each is shown (the installer's screens):
//   titolo                  language screen, centred at the top
//   menu[3]                 language screen, the three choices in key order
//   selezione               language screen, before the chosen digit
//   in_corso                progress screen, centred
//   finita                  final screen, centred at the top
//   per_eseguire            final screen, above the installed program's name
//   impossibile_installare  failure screen, centred (drawn on two lines)
//   impossibile_grafica     text screen when graphics cannot be started, column 5 row 12
//   premere_un_tasto        text screen when graphics cannot be started, column 5 row 14
struct TestiInstallazione {
  const char* titolo;
  const char* menu[3];
  const char* selezione;
  const char* in_corso;
  const char* finita;
  const char* per_eseguire;
  const char* impossibile_installare;
  const char* impossibile_grafica;
  const char* premere_un_tasto;
};

extern const TestiInstallazione testi_installazione;
