#pragma once
// The configuration files: saving the ECU's settings block to a file, loading one back and
// deleting files (the file-management item of the main menu).

void GestioneFile();
