#pragma once
// The file browser: the configuration files of the current directory (and, with
// con_directory, its subdirectories first) sorted by name, in pages of four columns of 18
// rows; the cursor chooses a file with Enter (or enters a directory, or turns the page on
// "Continua ..."), chooses one for deletion with Del, and ESC leaves.
#include <cstddef>
#include <cstdint>

// An 8.3 name and its terminator.
inline constexpr std::size_t LUNGHEZZA_VOCE = 13;
inline constexpr std::size_t MAX_FILE = 300;
inline constexpr std::size_t MAX_DIR = 15;
inline constexpr std::size_t LUNGHEZZA_DIRECTORY = 50;

// The configuration files and the subdirectories found by the last scan, sorted, and how
// many of each (num_dir is 0 when subdirectories are not listed).
extern char file_buffer[MAX_FILE][LUNGHEZZA_VOCE];
extern char dir_buffer[MAX_DIR][LUNGHEZZA_VOCE];
extern std::int16_t num_file;
extern std::int16_t num_dir;
// The current directory as the last scan read it, shortened with "..." in its middle when
// it is too long for this field.
extern char directory[LUNGHEZZA_DIRECTORY];
// The index in file_buffer of the first file the last page drawn could not show.
extern std::int16_t view_num;
// The last cursor column (0 to 3) of the page on screen.
extern std::int16_t max_col;
// The name of the file chosen last; empty when the list was empty.
extern char file_name[LUNGHEZZA_VOCE];
// Puts the browser's globals back to their start values.
void AzzeraCercaFile();

// Results of CercaFile.
inline constexpr std::int16_t SCELTA_FILE = 0;
inline constexpr std::int16_t USCITA_CERCA_FILE = 1;
inline constexpr std::int16_t SCELTA_CANCELLAZIONE = 2;

// Scans, sorts and shows the list, then reads keys until a choice or ESC. `solo_dir` non-zero
// lists directories only. A directory with more than MAX_FILE configuration files shows the
// error, waits for a key and ends the program with status 1.
std::int16_t CercaFile(std::uint8_t solo_dir);
// Fills file_buffer, dir_buffer, num_file and num_dir from the current directory; the counts
// must be 0 before. On drive A the root is the directory scanned.
void ScanDir();
// Draws the page whose first file is file_buffer[indice]; 0 is the first page, which begins
// with the directories.
void PrintFile(std::int16_t indice);
// The order of the list: the names' bytes up to the terminator, for qsort.
int CmpFile(const void* a, const void* b);

// The DOS path of file_name in the directory the browser listed: the name alone (the current
// directory), or on drive A the name in the root.
inline constexpr std::size_t LUNGHEZZA_PERCORSO_SCELTO = LUNGHEZZA_VOCE + 3;
void PercorsoScelto(char (&percorso)[LUNGHEZZA_PERCORSO_SCELTO]);
