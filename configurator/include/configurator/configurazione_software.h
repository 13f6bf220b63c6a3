#pragma once
// The software configuration: the ECU's control-strategy parameters behind the password
// (main-menu item 3 of the full layout).

void ConfigurazioneSoftware();
