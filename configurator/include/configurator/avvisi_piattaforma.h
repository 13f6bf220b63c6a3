#pragma once
// The platform's own notices (a terminal too small, a port it cannot use, the end by a signal)
// in the build's language.

// Hands the catalogue's texts to the platform. First thing in main, so that every notice is
// in the build's language.
void ConsegnaAvvisiPiattaforma();
