// The SSE2 kernel: 16 bytes per compare. Compiled for SSE2 whatever the build's target, and
// called only when the processor has it.
#include "scan.h"

#ifdef MAXELEM_X86
#include <emmintrin.h>

#include "scan_edges.h"

#if defined(__GNUC__) || defined(__clang__)
#define MAXELEM_SSE2 __attribute__((target("sse2")))
#else
#define MAXELEM_SSE2
#endif

namespace scan {
namespace {

// Bytes in [lo, lo + n), as a compare of signed bytes: adding 0x80 - lo moves the range to the
// bottom of the signed bytes, where it is all that lies below -128 + n.
MAXELEM_SSE2 __m128i InRange(__m128i v, char lo, char n) {
  const __m128i x = _mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x80 - lo)));
  return _mm_cmplt_epi8(x, _mm_set1_epi8(static_cast<char>(-128 + n)));
}

MAXELEM_SSE2 std::uint64_t Bits(__m128i m, int at) {
  return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(m))} << at;
}

}  // namespace

MAXELEM_SSE2 Found Sse2(const char* p, std::size_t limit, std::uint32_t* edges) {
  Masks masks[kGroup / 64];
  const std::size_t n = (limit + 63) / 64;
  for (std::size_t i = 0; i < n; ++i, p += 64) {
    Masks m{0, 0, 0, 0};
    for (int j = 0; j < 64; j += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j));
      const __m128i space =
          _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), InRange(v, '\t', 5));
      const __m128i sign = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('+')),
                                        _mm_cmpeq_epi8(v, _mm_set1_epi8('-')));
      m.space |= Bits(space, j);
      m.digit |= Bits(InRange(v, '0', 10), j);
      m.sign |= Bits(sign, j);
      m.lf |= Bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')), j);
    }
    masks[i] = m;
  }
  return Edges(masks, n, limit, edges);
}

}  // namespace scan
#endif
