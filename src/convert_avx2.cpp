// The converter for processors with AVX2: each word's 16 bytes in one vector, combined by
// multiply-adds. Compiled for AVX2 whatever the build's target, and called only when the
// processor and the system support it.
#include "convert.h"

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__) || defined(_M_IX86)
#include <immintrin.h>

#if defined(__GNUC__) || defined(__clang__)
#define MAXELEM_AVX2 __attribute__((target("avx2")))
#else
#define MAXELEM_AVX2
#endif

namespace convert {

// Per word, the 16 bytes that end with it: '0' taken off with saturation, so that a sign
// becomes a leading zero, the bytes before the word masked off by its length's row, then pairs,
// fours and eights of digits combined by three multiply-adds, and the two eights into one 64-bit
// value. The same instructions for every length up to 16, so `most` is not needed.
MAXELEM_AVX2 std::size_t Avx2(const char* p, const std::uint32_t* edges, std::size_t words,
                              int* values, unsigned& /*most*/) {
  const __m128i zero = _mm_set1_epi8('0');
  const __m128i tens = _mm_setr_epi8(10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1);
  const __m128i hundreds = _mm_setr_epi16(100, 1, 100, 1, 100, 1, 100, 1);
  const __m128i myriads = _mm_setr_epi16(10000, 1, 10000, 1, 10000, 1, 10000, 1);
  const __m128i e8 = _mm_set_epi32(0, 0, 0, 100000000);
  std::size_t i = 0;
  for (; i < words; ++i) {
    const char* const s = p + edges[2 * i];
    const char* const e = p + edges[2 * i + 1];
    const auto neg = static_cast<unsigned>(*s == '-');
    const auto n = static_cast<std::size_t>(e - s);
    __m128i x = _mm_subs_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(e - 16)), zero);
    x = _mm_and_si128(x, _mm_load_si128(reinterpret_cast<const __m128i*>(&kKeep[n & 31])));
    x = _mm_maddubs_epi16(x, tens);   // 8 pairs
    x = _mm_madd_epi16(x, hundreds);  // 4 fours
    x = _mm_packus_epi32(x, x);       // as 16-bit numbers
    x = _mm_madd_epi16(x, myriads);   // 2 eights: the first, the last
    x = _mm_add_epi64(_mm_mul_epu32(x, e8), _mm_srli_epi64(x, 32));
#if defined(__x86_64__) || defined(_M_X64)
    const auto u = static_cast<std::uint64_t>(_mm_cvtsi128_si64(x));
#else
    const std::uint64_t u = static_cast<std::uint32_t>(_mm_cvtsi128_si32(x)) |
                            std::uint64_t{static_cast<std::uint32_t>(_mm_extract_epi32(x, 1))}
                                << 32;
#endif
    const std::int64_t v = Signed(neg, u);
    if (n - 1 >= 16 || v != static_cast<int>(v)) break;
    values[i] = static_cast<int>(v);
  }
  return i;
}

}  // namespace convert
#endif
