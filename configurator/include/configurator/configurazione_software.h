#pragma once
// The software configuration: the ECU's control-strategy parameters behind the password
// (main-menu item 3 of the full layout).
#include <cstdint>

// 1 once the password has been accepted; it is then not asked again until the program
// ends.
extern std::uint8_t cippa_ok;
// Wrong passwords given so far (counted up to the one after which the wait is longest):
// each makes the next try wait longer.
extern std::uint8_t password_errate;
// Puts the password back to not yet given, with no wrong one.
void AzzeraConfigurazioneSoftware();

// The menu of the four parameter groups, behind the password; returns on ESC, or at once
// when the password is refused or cancelled.
void ConfigurazioneSoftware();

// Asks for the password, after a wrong one only once the wait has passed. 0 when it was
// accepted (cippa_ok is then 1); 1 when it was cancelled with ESC, left empty, or wrong (the
// wrong one is told, and a key awaited).
std::int16_t ChiediPassword();

// The software-configuration menu: title, the four items and the exit line.
void DisegnaMenuConf();
