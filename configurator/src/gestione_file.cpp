#include "configurator/gestione_file.h"

void GestioneFile() {}
