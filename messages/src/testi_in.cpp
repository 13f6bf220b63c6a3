/*
 * Makes testi point at catalogo_in from program start; the pointer can be reassigned, the
 * catalogue cannot be changed through it.
 */
#include "messages/catalogo.h"

const Catalogo* testi = &catalogo_in;
