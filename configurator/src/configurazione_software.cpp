#include "configurator/configurazione_software.h"

void ConfigurazioneSoftware() {}
