// The installer's data.
#include "installer/polacco.h"

const char cartella_installazione[50] = "C:\\ZEL";
const char directory[50] = "a:\\file\\*.*";
const char cartella_sorgente[50] = "a:\\file\\";
char file_buffer[kMaxFile][kLunghezzaNome];
std::int16_t num_file;
char file[50];
char lingua[2];
// The language screen draws this many menu entries and accepts as many digit keys: 3 gives '1' to
// '3'.
const std::uint8_t n_lingue = 3;
const char* const video = "a:\\";
