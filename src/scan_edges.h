// What every kernel does once it has classified its bytes: from masks to word edges. Included by
// each kernel's file and compiled there with that kernel's instructions (the x86 ones have
// tzcnt and popcnt), so every function here has internal linkage: no kernel can end up calling
// a copy built for another.
#pragma once

#include <algorithm>  // std::min
#include <bit>        // std::countr_zero, std::popcount
#include <cstddef>
#include <cstdint>
#include <type_traits>  // std::conditional_t

#include "scan.h"

// A kernel that includes this file after defining MAXELEM_EDGES_TARGET as its target attribute
// gets its functions compiled for that target, so that they can inline its own instructions.
#ifndef MAXELEM_EDGES_TARGET
#define MAXELEM_EDGES_TARGET
#endif

namespace scan {

/// The classes of a 64-byte chunk: bit i of each mask stands for byte i.
struct Masks {
  std::uint64_t space;  // blank, tab, line feed, vertical tab, form feed, carriage return
  std::uint64_t digit;  // '0' to '9'
  std::uint64_t sign;   // '+' and '-'
  std::uint64_t lf;     // line feed
};

// The processor's word, for the bit operations of the edges.
using Word = std::conditional_t<(sizeof(std::size_t) >= 8), std::uint64_t, std::uint32_t>;
constexpr unsigned kBits = 8 * sizeof(Word);
constexpr Word kTop = Word{1} << (kBits - 1);

// The number of bits set in x: the instruction where the kernel has it (popcnt), else in plain
// operations, since compilers make std::popcount a library call without it.
MAXELEM_EDGES_TARGET static inline unsigned Ones(std::uint64_t x, bool popcnt) {
  if (popcnt) return static_cast<unsigned>(std::popcount(x));
  x -= (x >> 1) & 0x5555555555555555;
  x = (x & 0x3333333333333333) + ((x >> 2) & 0x3333333333333333);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0F;
  return static_cast<unsigned>((x * 0x0101010101010101) >> 56);
}

// The number of zero bits below the lowest set bit of x, for x != 0, in plain C++: the top bit
// keeps the argument of countr_zero nonzero, which spares it a test, and changes no edge stored.
// The kernels that have tzcnt give their own.
struct TrailingZeros {
  static unsigned Of(Word x) { return static_cast<unsigned>(std::countr_zero(x | kTop)); }
};

/// The edges of the words in n chunks' masks, as Fn describes them. `popcnt`: the kernel is
/// compiled for the instruction. Zeros::Of(x): the trailing zeros of x, for x != 0.
template <class Zeros>
MAXELEM_EDGES_TARGET static inline Found Edges(const Masks* masks, std::size_t n, std::size_t limit,
                                               std::uint32_t* first, bool popcnt) {
  std::uint32_t* out = first;
  std::size_t lines = 0;
  std::size_t upto = limit;  // no edge from here on: the end of the text, or past a bad byte
  std::uint64_t carry = 0;   // the byte before the chunk is in a word
  for (std::size_t i = 0; i < n && 64 * i < upto; ++i) {
    const Masks& m = masks[i];
    // A word starts at a byte that is not whitespace after one that is, and ends at the next
    // whitespace: both are bits where the "in a word" mask changes.
    const std::uint64_t word = ~m.space;
    const std::uint64_t prev = (word << 1) | carry;  // bit i: byte i - 1 is in a word
    carry = word >> 63;
    std::uint64_t edges = word ^ prev;
    // A sign may start a word when a digit follows it; past the chunk, the next one's first byte.
    // (Past the text, whatever the chunk holds: a word that runs on to the limit has no end, so
    // its verdict changes no edge.)
    const std::uint64_t next = i + 1 < n ? masks[i + 1].digit << 63 : 0;
    const std::uint64_t lead = m.sign & ~prev & ((m.digit >> 1) | next);
    const std::uint64_t bad = word & ~m.digit & ~lead;
    if (bad != 0)
      upto = std::min(upto, 64 * i + static_cast<std::size_t>(std::countr_zero(bad)) + 1);
    std::uint64_t lf = m.lf;
    if (upto - 64 * i < 64) {
      const std::uint64_t below = (std::uint64_t{1} << (upto - 64 * i)) - 1;
      edges &= below;
      lf &= below;  // up to a bad word's start, which a bad byte or the limit follows
    }
    lines += Ones(lf, popcnt);
    // Rounds of 4 stores whatever the count, rather than a branch per edge: the count varies
    // from chunk to chunk, and a loop that ends at it would mispredict. The stores past the
    // count are of no edge, and the next round writes over them. On 32-bit processors each half
    // of the mask goes on its own, in 32-bit operations.
    for (unsigned h = 0; h < 64; h += kBits) {
      auto x = static_cast<Word>(edges >> h);
      const auto at = static_cast<std::uint32_t>(64 * i + h);
      std::uint32_t* q = out;
      out += Ones(x, popcnt);
      for (; q < out; q += 4) {
        for (int j = 0; j < 4; ++j) {
          q[j] = at + Zeros::Of(x);
          x &= x - 1;
        }
      }
    }
  }
  return {static_cast<std::size_t>(out - first), lines};
}

}  // namespace scan
