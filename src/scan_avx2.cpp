// The AVX2 kernel: 32 bytes per compare, and tzcnt and popcnt for the edges. Compiled for those
// whatever the build's target, and called only when the processor and the system support them.
#include "scan.h"

#ifdef MAXELEM_X86
#include <immintrin.h>

#if defined(__GNUC__) || defined(__clang__)
#define MAXELEM_AVX2 __attribute__((target("avx2,bmi,popcnt")))
#else
#define MAXELEM_AVX2
#endif
#define MAXELEM_EDGES_TARGET MAXELEM_AVX2
#include "scan_edges.h"

namespace scan {
namespace {

// Bytes in [lo, lo + n), as in the SSE2 kernel.
MAXELEM_AVX2 __m256i InRange(__m256i v, char lo, char n) {
  const __m256i x = _mm256_add_epi8(v, _mm256_set1_epi8(static_cast<char>(0x80 - lo)));
  return _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(-128 + n)), x);
}

MAXELEM_AVX2 std::uint64_t Bits(__m256i m, int at) {
  return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(m))} << at;
}

// tzcnt, as an intrinsic rather than std::countr_zero, whose result for 0 lets the compiler
// turn the rounds of stores into branches on the mask running out.
struct Tzcnt {
  MAXELEM_AVX2 static unsigned Of(Word x) {
#if defined(__x86_64__) || defined(_M_X64)
    return static_cast<unsigned>(_tzcnt_u64(x));
#else
    return _tzcnt_u32(x);
#endif
  }
};

}  // namespace

MAXELEM_AVX2 Found Avx2(const char* p, std::size_t limit, std::uint32_t* edges) {
  Masks masks[kGroup / 64];
  const std::size_t n = (limit + 63) / 64;
  for (std::size_t i = 0; i < n; ++i, p += 64) {
    Masks m{0, 0, 0, 0};
    for (int j = 0; j < 64; j += 32) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + j));
      const __m256i space =
          _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(' ')), InRange(v, '\t', 5));
      const __m256i sign = _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('+')),
                                           _mm256_cmpeq_epi8(v, _mm256_set1_epi8('-')));
      m.space |= Bits(space, j);
      m.digit |= Bits(InRange(v, '0', 10), j);
      m.sign |= Bits(sign, j);
      m.lf |= Bits(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n')), j);
    }
    masks[i] = m;
  }
  return Edges<Tzcnt>(masks, n, limit, edges, true);
}

}  // namespace scan
#endif
