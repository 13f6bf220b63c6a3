#pragma once
// An ECU whose live frames a test writes one by one, behind the scripted peer: it answers
// setting and data reads from its own tables and each live request with the next reply of
// its queue. An empty queue leaves the live requests unanswered, so a view ends by itself
// after its timed-out waits once the frames a test gave are used up.
#include <array>
#include <cstdint>
#include <deque>
#include <numeric>
#include <optional>
#include <set>
#include <vector>

#include "harness/scripted_peer.h"

class CentralinaFinta {
 public:
  static constexpr std::uint8_t ok = 130;
  static constexpr std::uint8_t occupato = 124;

  std::array<std::uint8_t, 22> settaggi{};
  std::array<std::uint8_t, 256> dati{};
  // Settings whose reads go unanswered.
  std::set<std::uint8_t> settaggi_muti;

  // A well-formed live frame carrying `valori` (7 or 8 data bytes).
  CentralinaFinta& Frame(const harness::Bytes& valori) { return Risposta(ConChecksum(valori)); }
  // A live frame whose checksum is one off.
  CentralinaFinta& FrameGuasto(const harness::Bytes& valori) {
    harness::Bytes r = ConChecksum(valori);
    ++r.back();
    return Risposta(r);
  }
  CentralinaFinta& Occupata() { return Risposta(harness::Bytes{occupato, occupato}); }
  CentralinaFinta& Muta() { return Risposta(std::nullopt); }
  // Any reply, exactly as given.
  CentralinaFinta& Risposta(std::optional<harness::Bytes> r) {
    coda_.push_back(std::move(r));
    return *this;
  }
  std::size_t RisposteRimaste() const { return coda_.size(); }

  std::optional<harness::Bytes> operator()(const harness::Bytes& richiesta) {
    if (richiesta.size() == 3 && richiesta[0] == 4) {
      if (settaggi_muti.contains(richiesta[1])) return std::nullopt;
      return ConChecksum({settaggi.at(richiesta[1])});
    }
    if (richiesta.size() == 3 && richiesta[0] == 7) return ConChecksum({dati[richiesta[1]]});
    if (richiesta == harness::Bytes{11, 11}) {
      if (coda_.empty()) return std::nullopt;
      std::optional<harness::Bytes> r = coda_.front();
      coda_.pop_front();
      return r;
    }
    return std::nullopt;
  }

 private:
  static harness::Bytes ConChecksum(const harness::Bytes& valori) {
    harness::Bytes r{ok};
#if defined(__GNUC__) && !defined(__clang__)
    // GCC 12 at -O2 and above loses the size of a vector made from one element when
    // more are inserted behind it, and reports a copy out of bounds (-Warray-bounds, or
    // -Wstringop-overread once that is silenced); the insert is sound.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
    r.insert(r.end(), valori.begin(), valori.end());
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    r.push_back(static_cast<std::uint8_t>(std::accumulate(r.begin(), r.end(), 0u)));
    return r;
  }

  std::deque<std::optional<harness::Bytes>> coda_;
};
