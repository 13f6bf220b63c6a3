#include "configurator/solka.h"

void ConfigurazioneSoftware() {}
