#include "configurator/solka.h"

void Settaggio() {}
