// The converters' one choice of loop: for words of up to 4 or 8 digits, 16 bytes, or any length,
// whichever the block's words needed so far, and on to the next when a word needs more. So a file
// of short numbers takes the cheapest loop throughout, at the price of a mispredicted branch or
// three per block for one of long ones. Compiled in each converter's file with its instructions
// (MAXELEM_CONVERT_TARGET), as isa.h says, so that the loops inline.
#pragma once

#include <cstddef>
#include <cstdint>

#ifndef MAXELEM_CONVERT_TARGET
#define MAXELEM_CONVERT_TARGET
#endif

namespace maxelem::convert {

/// Every loop of a converter (Take, the rounds, Loops::Up) converts words from edge pair q on, up
/// to end, into values (moved on past them) while it can take them, and returns the pair it
/// stopped at: end, or the first word it leaves to the next loop.
///
/// Converts as ConvertFn says: Loops::Up<kMost> takes words while each is at most kMost long (4, 8,
/// 16; 32 for any length), in digits for the portable converter, in bytes for the vector ones.
template <class Loops>
MAXELEM_CONVERT_TARGET static inline std::size_t ByLength(const char* p, const std::uint32_t* edges,
                                                          std::size_t words, int* values,
                                                          unsigned& widest) {
  const std::uint32_t* q = edges;
  const std::uint32_t* const end = edges + 2 * words;
  int* const first = values;
  if (widest < 4) widest = 4;
  for (;;) {
    if (widest == 4) {
      q = Loops::template Up<4>(p, q, end, values);
    } else if (widest == 8) {
      q = Loops::template Up<8>(p, q, end, values);
    } else if (widest == 16) {
      q = Loops::template Up<16>(p, q, end, values);
    } else {
      q = Loops::template Up<32>(p, q, end, values);
    }
    if (q == end || widest == 32) break;
    widest *= 2;
  }
  return static_cast<std::size_t>(values - first);
}

}  // namespace maxelem::convert
