#include <cstdio>
#include <cstring>

#include "installer/polacco.h"
#include "platform/dosfiles.h"

namespace {

namespace dos = platform::dos;

// The end of each language's program file on the disk, by language number less one.
constexpr const char* kSuffissi[] = {"_it.exe", "_in.exe", "_pl.exe"};
constexpr std::size_t kPercorso = 100;

// Copies every byte of `sorgente` into `destinazione`; false on a read or write error.
bool CopiaByte(std::FILE* sorgente, std::FILE* destinazione) {
  int c;
  while ((c = std::fgetc(sorgente)) != EOF)
    if (std::fputc(c, destinazione) == EOF) return false;
  return !std::ferror(sorgente);
}

}  // namespace

int CopiaFile(const char* s, int lingua_scelta) {
  char sorgente[kPercorso], destinazione[kPercorso];
  std::snprintf(sorgente, sizeof sorgente, "%s%s", cartella_sorgente, s);

  const char* punto = std::strchr(s, '.');
  if (punto == nullptr || !dos::same_name(punto, ".exe")) {
    std::snprintf(destinazione, sizeof destinazione, "%s\\%s", cartella_installazione, s);
  } else {
    const char* trattino = std::strchr(s, '_');
    if (trattino == nullptr || lingua_scelta < 1 || lingua_scelta > n_lingue ||
        !dos::same_name(trattino, kSuffissi[lingua_scelta - 1]))
      return 0;
    std::snprintf(file, sizeof file, "%.*s.EXE", static_cast<int>(trattino - s), s);
    std::snprintf(destinazione, sizeof destinazione, "%s", file);
  }

  dos::Error creata = dos::create_new_file(destinazione);
  if (creata != dos::Error::ok && creata != dos::Error::file_exists) return 1;
  // A destination this copy made, or has begun to write, never stays behind half made: an
  // incomplete program would still start.
  bool da_togliere = creata == dos::Error::ok;
  bool copiato = false;
  // The source is only read: a write-protected disk installs.
  if (std::FILE* da = dos::open_file(sorgente, "rb")) {
    if (std::FILE* a = dos::open_file(destinazione, "w+b")) {
      da_togliere = true;
      copiato = CopiaByte(da, a);
      // A full disk may show only when the last bytes are written out at the close.
      if (std::fclose(a) != 0) copiato = false;
    }
    std::fclose(da);
  }
  if (copiato) return 0;
  if (da_togliere) dos::delete_file(destinazione);
  return 1;
}
