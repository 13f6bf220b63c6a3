#pragma once
// The vehicle configuration: the ECU's installation settings (main-menu item 2).

void Settaggio();
