#pragma once
// Views of a catalogue as a flat run of entries, so that tests can walk every entry and pair
// the same entry across languages by its position.
#include <array>
#include <bit>
#include <cstddef>
#include <string>
#include <vector>

#include "messages/catalogo.h"

template <typename Gruppo>
constexpr std::size_t numero_voci = sizeof(Gruppo) / sizeof(Testo);

// A group is made of texts only: no padding, nothing else inside.
static_assert(sizeof(Catalogo) == numero_voci<Catalogo> * sizeof(Testo));
static_assert(sizeof(TestiSoftware) == numero_voci<TestiSoftware> * sizeof(Testo));
static_assert(sizeof(TestiComuni) == numero_voci<TestiComuni> * sizeof(Testo));

template <typename Gruppo>
std::array<Testo, numero_voci<Gruppo>> voci(const Gruppo& g) {
  return std::bit_cast<std::array<Testo, numero_voci<Gruppo>>>(g);
}

// The printf conversions of a text in order, each as "%" and the character after it.
std::vector<std::string> segnaposto(const char* s);
