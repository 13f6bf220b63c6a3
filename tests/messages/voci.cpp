/*
 * Collects conversions in one pass: "%%d" yields just "%%", and a final "%" stands alone.
 */
#include "voci.h"

std::vector<std::string> segnaposto(const char* s) {
  std::vector<std::string> trovati;
  for (; *s != '\0'; ++s) {
    if (*s != '%') continue;
    if (s[1] == '\0') {
      trovati.emplace_back("%");
      break;
    }
    trovati.emplace_back(s, 2);
    ++s;
  }
  return trovati;
}
