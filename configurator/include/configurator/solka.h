#pragma once
// The configurator's start-up and main menu.
#include <cstdint>

// Build settings, initialised from the build; tests may change them.
// ridotto: 1 the reduced main menu of three items, 0 the full menu with the software
// configuration. con_directory: 1 the file browser also lists subdirectories.
extern std::uint8_t ridotto;
extern std::uint8_t con_directory;
// Puts both back to the build's values.
void AzzeraImpostazioni();

// The whole program: connection, main menu until "q", disconnection. Returns 0 after "q";
// the start-up failures end the program with status 1 through platform::end_program.
int solka_main();

// Start-up steps, in the order solka_main runs them: the connection screen, the serial
// driver's set-up and port search (ends the program with status 1 when no port answers),
// and the identification of the ECU.
void MostraConnessione();
void AvviaLinea();

void DisegnaMenuIniziale();
// Reads main-menu keys and runs the items until "q" (or "Q").
void CicloMenuIniziale();
