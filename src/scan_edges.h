// What every kernel does once it has classified its bytes: from masks to word edges. Compiled in
// each kernel's file with its instructions (MAXELEM_EDGES_TARGET), as x86/features.h says.
#pragma once

#include <algorithm>  // std::min
#include <bit>        // std::countr_zero, std::popcount
#include <cstddef>
#include <cstdint>
#include <type_traits>  // std::conditional_t

#include "scan.h"

#ifndef MAXELEM_EDGES_TARGET
#define MAXELEM_EDGES_TARGET
#endif

namespace maxelem::scan {

/// The classes of a 64-byte chunk: bit i of each mask stands for byte i.
struct Masks {
  std::uint64_t space;  // the classes of bytes.h
  std::uint64_t digit;
  std::uint64_t sign;
  std::uint64_t line_feed;
};

// The processor's register, for the bit operations of the edges.
using Register = std::conditional_t<(sizeof(std::size_t) >= 8), std::uint64_t, std::uint32_t>;
constexpr unsigned kBits = 8 * sizeof(Register);
constexpr Register kTop = Register{1} << (kBits - 1);

// The bits set in x: popcnt where the kernel has it, else plain operations, not a library call.
MAXELEM_EDGES_TARGET static inline unsigned PopCount(std::uint64_t x, bool popcnt) {
  if (popcnt) return static_cast<unsigned>(std::popcount(x));
  x -= (x >> 1) & 0x5555555555555555;
  x = (x & 0x3333333333333333) + ((x >> 2) & 0x3333333333333333);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0F;
  return static_cast<unsigned>((x * 0x0101010101010101) >> 56);
}

// A kernel's edge store (EdgeStore below) gives Of(x), the trailing zeros of x != 0, for
// StoreInRounds, or a store of its own, Store(bits, at, out). This one is plain C++: the top bit
// keeps countr_zero's argument nonzero, which spares it a test and changes no edge stored.
struct RoundsByCountrZero {
  static unsigned Of(Register x) { return static_cast<unsigned>(std::countr_zero(x | kTop)); }
};

/// The bits of a chunk's mask for its first k bytes, k <= 64.
MAXELEM_EDGES_TARGET static inline std::uint64_t FirstBytes(std::size_t k) {
  return k >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << k) - 1;
}

// Stores the offsets of the set bits of `bits`, plus `at`, from out on; returns the end of them.
// In rounds of 4 stores (see kEdgeRoom); on 32-bit processors each half of the mask on its own.
static_assert(kEdgeRoom >= kGroup + 3, "the rounds write up to 3 past a group's edges");
template <class EdgeStore>
MAXELEM_EDGES_TARGET static inline std::uint32_t* StoreInRounds(std::uint64_t bits,
                                                                std::uint32_t at,
                                                                std::uint32_t* out, bool popcnt) {
  for (unsigned h = 0; h < 64; h += kBits) {
    auto x = static_cast<Register>(bits >> h);
    std::uint32_t* q = out;
    out += PopCount(x, popcnt);
    for (; q < out; q += 4) {
      for (int j = 0; j < 4; ++j) {
        q[j] = at + h + EdgeStore::Of(x);
        x &= x - 1;
      }
    }
  }
  return out;
}

// The same, by EdgeStore::Store where the kernel's edge store has one, else StoreInRounds.
template <class EdgeStore>
MAXELEM_EDGES_TARGET static inline std::uint32_t* Store(std::uint64_t bits, std::uint32_t at,
                                                        std::uint32_t* out, bool popcnt) {
  if constexpr (requires { EdgeStore::Store(bits, at, out); }) {
    return EdgeStore::Store(bits, at, out);
  } else {
    return StoreInRounds<EdgeStore>(bits, at, out, popcnt);
  }
}

/// A chunk's edges and bad bytes, from its masks, as FindFn describes them.
struct ChunkEdges {
  std::uint64_t edges;  // bits where a word starts, or ends at the whitespace after it
  std::uint64_t bad;    // bytes of words that are neither digits nor a sign and digits
};

/// The edges and bad bytes of the chunk whose masks are m. `carry`: whether the byte before the
/// chunk is in a word, then the same of its last byte. `next`: the next chunk's digits. `text`:
/// the chunk's bytes of text.
MAXELEM_EDGES_TARGET static inline ChunkEdges EdgesOf(const Masks& m, std::uint64_t next,
                                                      std::uint64_t text, std::uint64_t& carry) {
  // A word starts at a byte that is not whitespace after one that is, and ends at the next
  // whitespace: both are bits where the "in a word" mask changes.
  const std::uint64_t word = ~m.space;
  const std::uint64_t prev = (word << 1) | carry;  // bit i: byte i - 1 is in a word
  carry = word >> 63;
  const std::uint64_t edges = (word ^ prev) & text;
  // A sign may start a word when a digit follows it, maybe the next chunk's first byte; past the
  // text the verdict changes no edge, since a word that runs on to the limit has no end.
  const std::uint64_t lead = m.sign & ~prev & ((m.digit >> 1) | (next << 63));
  return {edges, word & ~m.digit & ~lead & text};
}

/// How many edges Edges stored, and where its words end: the limit, or one past the first bad byte.
struct Span {
  std::size_t edges;
  std::size_t upto;
};

/// The edges of the words in n chunks' masks, as FindFn describes them. masks[n] must be there,
/// its digit mask 0. `popcnt`: the kernel is compiled for the instruction.
template <class EdgeStore>
MAXELEM_EDGES_TARGET static inline Span Edges(const Masks* masks, std::size_t n, std::size_t limit,
                                              std::uint32_t* first, bool popcnt) {
  std::uint32_t* out = first;
  std::uint64_t carry = 0;  // the byte before the chunk is in a word
  const std::uint64_t last = FirstBytes(limit - 64 * (n - 1));  // the last chunk's bytes of text
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t text = i + 1 < n ? ~std::uint64_t{0} : last;
    const ChunkEdges c = EdgesOf(masks[i], masks[i + 1].digit, text, carry);
    const auto at = static_cast<std::uint32_t>(64 * i);
    if (c.bad != 0) {  // rare: the edges stop after the start of the bad word
      const auto b = static_cast<unsigned>(std::countr_zero(c.bad));
      out = Store<EdgeStore>(c.edges & FirstBytes(b + 1), at, out, popcnt);
      return {static_cast<std::size_t>(out - first), 64 * i + b + 1};
    }
    out = Store<EdgeStore>(c.edges, at, out, popcnt);
  }
  return {static_cast<std::size_t>(out - first), limit};
}

/// The line feeds in the first `upto` bytes of the chunks whose masks are at `masks`.
MAXELEM_EDGES_TARGET static inline std::size_t LinesBelow(const Masks* masks, std::size_t upto,
                                                          bool popcnt) {
  std::size_t lines = 0;
  std::size_t i = 0;
  for (; 64 * i < upto; ++i)
    lines += PopCount(masks[i].line_feed & FirstBytes(upto - 64 * i), popcnt);
  return lines;
}

}  // namespace maxelem::scan
