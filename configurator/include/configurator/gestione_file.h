#pragma once
// The configuration files: saving the ECU's settings block to a file, loading one back and
// deleting files (the file-management item of the main menu).

// The file-management screen: its menu, the save dialogue (InserisciNome, RiempiFile) and
// the load dialogue (CercaFile, then LeggiFile or the deletion). Returns when ESC is the last
// key read, on the menu or to dismiss one of its messages.
void GestioneFile();
