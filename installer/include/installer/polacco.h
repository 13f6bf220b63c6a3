#pragma once
// The installer: it adds the install directory to the command search path in
// "C:\AUTOEXEC.BAT", asks for the language on the graphics screen, and copies the files of
// the installation disk's "a:\file\" into "C:\ZEL", the chosen language's program under its
// name without the language suffix.
#include <cstdint>

// Names kept in the source directory's listing: each an 8.3 name and its terminator.
constexpr int kMaxFile = 50;
constexpr int kLunghezzaNome = 13;

extern const char cartella_installazione[50];  // "C:\ZEL": path line, directory, destinations
extern const char directory[50];               // the source directory's scan pattern
extern const char cartella_sorgente[50];       // "a:\file\", before a source file's name
extern char file_buffer[kMaxFile][kLunghezzaNome];
extern std::int16_t num_file;
extern char file[50];   // the name the chosen program was installed under; empty until then
extern char lingua[2];  // the chosen key, as a text
extern const std::uint8_t n_lingue;
extern const char* const video;  // where the graphics driver finds its font file

// The whole run. Returns the exit status: 0 after the final screen, 1 when graphics cannot be
// started; the failure screen ends the program itself with status 1.
int polacco_main();

// Draws `s` at (x, y) with the current colour, font and justification; a text of 38
// characters or more is broken at its last blank before position 38, the rest drawn 40
// pixels lower.
void StampaStringa(const char* s, int x, int y);

// Lists the source directory into file_buffer and num_file. Returns 1, leaving the table
// full, when it holds more files than the table has room for.
int ScanDir();

// Copies the file named `s` from the source directory into the install directory, for the
// language number `lingua_scelta` (1..3): 0 when it was copied or left out by the copy
// rules, 1 when it could not be copied whole (a destination it made or began to write is then
// removed; one it could not open stays as it was).
int CopiaFile(const char* s, int lingua_scelta);

// The failure screen: waits for a key, closes graphics, ends the program with status 1.
[[noreturn]] void Uscita();
