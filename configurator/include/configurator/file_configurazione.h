#pragma once
// A configuration file: the ECU's data bytes 162 to 220 in address order, then two line
// feeds. The same in every language build.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cost.h"
#include "messages/catalogo.h"

inline constexpr std::size_t LUNGHEZZA_FILE_CONFIGURAZIONE =
    DATO_BLOCCO_LUNGHEZZA + std::char_traits<char>::length(comuni.fine_file.s);

// Results of RiempiFile and LeggiFile.
inline constexpr std::int16_t FILE_RIUSCITO = 0;
// A transaction failed: its time-out screen has been shown, or a key waits for the caller.
inline constexpr std::int16_t FILE_ERRORE_CENTRALINA = 1;
// The file could not be written (a save) or read whole (a load).
inline constexpr std::int16_t FILE_ERRORE_DISCO = 2;
// A save of a new file found the name taken once the block was read: nothing was written.
inline constexpr std::int16_t FILE_ESISTENTE = 3;
// A load stopped part-way by a failed transaction, once its time-out screen was shown: the
// bytes the ECU held before went back and the group was closed.
inline constexpr std::int16_t FILE_CARICAMENTO_ANNULLATO = 4;
// The same, but writing them back or closing the group failed too: the ECU may hold part of
// the file among its own bytes.
inline constexpr std::int16_t FILE_CARICAMENTO_PARZIALE = 5;

// Reads the block from the ECU and makes it the content of the file named in `nome`. The
// file is replaced only once the whole block has been read and written: on a failure the
// file stays as it was. `solo_nuovo`: the file must be a new one; its name is taken only
// once the whole block is on the disk, so a save cut short (the program killed, the power
// gone) leaves no empty file under it, and a file that took the name meanwhile is kept
// (FILE_ESISTENTE).
std::int16_t RiempiFile(bool solo_nuovo = false);

// Sends the file chosen in the browser to the ECU: command 12 with 1, every byte but the
// default position's at its address in ascending order, command 13, command 12 with 0. The
// file is read whole first, so that a file too short or unreadable sends nothing, and so are
// the ECU's own bytes of the block; a failure meanwhile ends the load with nothing sent. From
// command 12 on a key no longer ends a transaction, and a load is whole or nothing: a
// transaction that fails once the block is being written has the ECU's own bytes written
// back (FILE_CARICAMENTO_ANNULLATO, or FILE_CARICAMENTO_PARZIALE when that fails too).
// Command 13 follows only a whole block.
std::int16_t LeggiFile();
