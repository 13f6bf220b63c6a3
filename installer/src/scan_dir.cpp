#include <cstdio>

#include "installer/polacco.h"
#include "platform/dosfiles.h"

namespace {
// Every entry but volume labels: read-only, hidden, system, directory, archive and normal.
constexpr std::uint8_t kAttributi = 0x37;
}  // namespace

int ScanDir() {
  namespace dos = platform::dos;
  num_file = 0;
  dos::FindData trovato;
  for (dos::Error e = dos::find_first(directory, kAttributi, trovato); e == dos::Error::ok;
       e = dos::find_next(trovato)) {
    if (trovato.name == "." || (trovato.attributes & dos::attribute::kDirectory) != 0) continue;
    // The table is never overrun: a further name refuses the whole disk.
    if (num_file == kMaxFile) return 1;
    std::snprintf(file_buffer[num_file], kLunghezzaNome, "%s", trovato.name.c_str());
    ++num_file;
  }
  return 0;
}
