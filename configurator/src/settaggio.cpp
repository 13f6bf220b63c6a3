#include "configurator/settaggio.h"

void Settaggio() {}
