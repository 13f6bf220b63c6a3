#pragma once
// The entry of a new configuration file's name.
#include <cstddef>
#include <cstdint>

// Up to eight characters, the extension and the terminator.
inline constexpr std::size_t LUNGHEZZA_NOME_FILE = 13;
inline constexpr int CARATTERI_NOME = 8;
// The name typed for the last save, with the extension.
extern char nome[LUNGHEZZA_NOME_FILE];
// Empties `nome`.
void AzzeraNome();

// Shows the prompt `s` at column 10, row 12 and reads a name after it: letters, digits
// (never first) and '_', up to eight, Backspace to take one back; any other key is refused
// with a tone. Returns 1 when a name was confirmed with Enter, `nome` then holding it with
// the extension; 0 on ESC or on Enter with an empty field.
std::int16_t InserisciNome(const char* s);
