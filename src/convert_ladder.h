// The converters' one choice of loop: for words of up to 4 or 8 digits, 16 bytes, or any length.
// A block starts at the cheapest; a word that needs more takes the next loops up for one round,
// and the loop it left takes the words after it, unless the block's words keep needing more, when
// the wider loop becomes the block's. So a file of short numbers takes the cheapest loop
// throughout, and one long word among many short ones costs a round of the wide loop, not the
// rest of its block. Compiled in each converter's file with its instructions
// (MAXELEM_CONVERT_TARGET), as x86/features.h says, so that the loops inline.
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
/// Loops::Up<kMost> takes words while each is at most kMost long (4, 8, 16; 32 for any length), in
/// digits for the portable converter, in bytes for the vector ones; Loops::kRound is the words of
/// one round of its wider loops.
template <class Loops>
MAXELEM_CONVERT_TARGET static inline const std::uint32_t* Up(unsigned most, const char* p,
                                                             const std::uint32_t* q,
                                                             const std::uint32_t* end,
                                                             int*& values) {
  if (most == 4) return Loops::template Up<4>(p, q, end, values);
  if (most == 8) return Loops::template Up<8>(p, q, end, values);
  if (most == 16) return Loops::template Up<16>(p, q, end, values);
  return Loops::template Up<32>(p, q, end, values);
}

/// What ByLength keeps in `widest` from one call to the next within a block: the block's loop in
/// the low bits (0 at its start, for 4), and the strikes against it above them.
constexpr unsigned kLoopBits = 6;

/// Converts as ConvertFn says. A word that the block's loop leaves costs it a strike, two when the
/// loop took no word before it, and a loop that took 16 words or more first has one taken off; from
/// 3 strikes the wider loop is the block's, so that words that need it often cost no branches
/// between the loops for each, and a rare one costs one round.
template <class Loops>
MAXELEM_CONVERT_TARGET static inline std::size_t ByLength(const char* p, const std::uint32_t* edges,
                                                          std::size_t words, int* values,
                                                          unsigned& widest) {
  constexpr std::ptrdiff_t kStretch = 32;  // the edges of 16 words
  constexpr std::ptrdiff_t kRound = 2 * Loops::kRound;
  const std::uint32_t* q = edges;
  const std::uint32_t* const end = edges + 2 * words;
  int* const first = values;
  unsigned loop = widest & ((1u << kLoopBits) - 1);
  unsigned strikes = widest >> kLoopBits;
  if (loop < 4) loop = 4;
  // The loop that runs, up to stop: the block's up to the end, or a wider one for a round. One
  // call of Up, so that each loop inlines once.
  unsigned at = loop;
  const std::uint32_t* stop = end;
  const std::uint32_t* from = q;
  for (;;) {
    q = Up<Loops>(at, p, q, stop, values);
    if (q == end) break;
    if (q == stop) {  // a wider loop's round: back to the block's loop, or on with the wider one
      if (strikes >= 3) {
        loop = at;
        strikes = 0;
      }
      at = loop;
      stop = end;
      from = q;
      continue;
    }
    if (at == 32) break;  // a word that no loop takes
    if (at == loop) {
      const std::ptrdiff_t took = q - from;
      strikes = took == 0 ? strikes + 2 : took < kStretch ? strikes + 1 : strikes - (strikes > 0);
    }
    at *= 2;
    stop = end - q > kRound ? q + kRound : end;
  }
  widest = loop | strikes << kLoopBits;
  return static_cast<std::size_t>(values - first);
}

}  // namespace maxelem::convert
