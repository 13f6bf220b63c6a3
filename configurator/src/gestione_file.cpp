#include "configurator/solka.h"

void GestioneFile() {}
