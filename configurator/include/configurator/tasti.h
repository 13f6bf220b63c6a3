#pragma once
// The key codes the screens tell apart, as the keyboard delivers them: an ordinary key is
// its character code; an extended key comes as TASTO_ESTESO followed by its scan code.

constexpr int TASTO_ESTESO = 0;
constexpr int TASTO_BACKSPACE = 8;
constexpr int TASTO_ENTER = 13;
constexpr int TASTO_ESC = 27;
constexpr int TASTO_SPAZIO = 32;

// Scan codes that follow TASTO_ESTESO.
constexpr int SCAN_FRECCIA_SU = 72;
constexpr int SCAN_PAGINA_SU = 73;
constexpr int SCAN_FRECCIA_SINISTRA = 75;
constexpr int SCAN_FRECCIA_DESTRA = 77;
constexpr int SCAN_FRECCIA_GIU = 80;
constexpr int SCAN_PAGINA_GIU = 81;
constexpr int SCAN_CANC = 83;
