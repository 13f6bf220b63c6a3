// The installer's texts.
#include "messages/installazione.h"

// Holds the installer's wording, part Italian and part English, in one constant object. The
// included header declares it extern, which gives this const object the external linkage other
// sources need to refer to it.
const TestiInstallazione testi_installazione = {
    .titolo = "INSTALLAZIONE INTERFACCIA PER SOLKA'",
    .menu = {"1. ITALIAN", "2. ENGLISH", "3. POLISH"},
    .selezione = "SELEZIONE = ",
    .in_corso = "INSTALLATION IN PROGRESS, WAIT...",
    .finita = "INSTALLATION FINISHED",
    .per_eseguire = "TO EXECUTE THE PROGRAM WRITE:",
    .impossibile_installare = "IT'S IMPOSSIBLE TO DO THE INSTALLATION",
    .impossibile_grafica = "IT'S IMPOSSIBLE TO START THE GRAPHIC MODALITY",
    .premere_un_tasto = "PRESS ANY KEY TO CONTINUE",
};
