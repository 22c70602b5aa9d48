// The SSE2 kernel: 16 bytes per compare.
#include "scan.h"

#include "x86/features.h"

#ifdef MAXELEM_X86
#include <emmintrin.h>

#define MAXELEM_EDGES_TARGET MAXELEM_SSE2_TARGET
#include "scan_edges.h"

namespace maxelem::scan {
namespace {

// Bytes in [lo, lo + n), as a compare of signed bytes: adding 0x80 - lo moves the range to the
// bottom of the signed bytes, where it is all that lies below -128 + n.
MAXELEM_SSE2_TARGET __m128i InRange(__m128i v, char lo, char n) {
  const __m128i x = _mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x80 - lo)));
  return _mm_cmplt_epi8(x, _mm_set1_epi8(static_cast<char>(-128 + n)));
}

// Bytes in one of the runs: a compare for a run of one, else a range.
template <std::size_t N>
MAXELEM_SSE2_TARGET __m128i InRuns(__m128i v, const bytes::Runs<N>& r) {
  __m128i m = _mm_setzero_si128();
  for (std::size_t i = 0; i < r.count; ++i) {
    m = _mm_or_si128(m, r.run[i].n == 1 ? _mm_cmpeq_epi8(v, _mm_set1_epi8(r.run[i].lo))
                                        : InRange(v, r.run[i].lo, r.run[i].n));
  }
  return m;
}

MAXELEM_SSE2_TARGET std::uint32_t MoveMask(__m128i x) {
  return static_cast<std::uint32_t>(_mm_movemask_epi8(x));
}

// The top bits of the bytes of a, b, c, d, in that order from the lowest bit; in two 32-bit
// halves, which a 32-bit processor keeps in two registers.
MAXELEM_SSE2_TARGET std::uint64_t Bits(__m128i a, __m128i b, __m128i c, __m128i d) {
  const std::uint32_t low = MoveMask(a) | (MoveMask(b) << 16);
  const std::uint32_t high = MoveMask(c) | (MoveMask(d) << 16);
  return (std::uint64_t{high} << 32) | low;
}

}  // namespace

MAXELEM_SSE2_TARGET Found Sse2(const char* p, std::size_t limit, std::uint32_t* edges) {
  Masks masks[kGroup / 64 + 1];
  const std::size_t n = (limit + 63) / 64;
  for (std::size_t i = 0; i < n; ++i, p += 64) {
    __m128i space[4], digit[4], sign[4], line_feed[4];
    for (std::size_t j = 0; j < 4; ++j) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * j));
      space[j] = InRuns(v, bytes::kSpaceRuns);
      digit[j] = InRange(v, bytes::kZero, 10);
      sign[j] = InRuns(v, bytes::kSignRuns);
      line_feed[j] = _mm_cmpeq_epi8(v, _mm_set1_epi8(bytes::kLineFeed));
    }
    const Masks m{Bits(space[0], space[1], space[2], space[3]),
                  Bits(digit[0], digit[1], digit[2], digit[3]),
                  Bits(sign[0], sign[1], sign[2], sign[3]),
                  Bits(line_feed[0], line_feed[1], line_feed[2], line_feed[3])};
    masks[i] = m;
  }
  masks[n].digit = 0;
  const Span s = Edges<RoundsByCountrZero>(masks, n, limit, edges, false);
  return {s.edges, LinesBelow(masks, s.upto, false)};
}

}  // namespace maxelem::scan
#endif
