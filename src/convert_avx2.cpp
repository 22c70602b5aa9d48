// The converter for processors with AVX2: each word's 16 bytes in one vector, combined by
// multiply-adds. Compiled for AVX2 whatever the build's target, and called only when the
// processor and the system support it.
#include "convert.h"

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__) || defined(_M_IX86)
#include <immintrin.h>

#include <array>
#include <cstring>  // std::memcpy

#if defined(__GNUC__) || defined(__clang__)
#define MAXELEM_AVX2 __attribute__((target("avx2")))
#else
#define MAXELEM_AVX2
#endif

namespace convert {

namespace {

// The value of the word of n bytes that ends at e, for words of up to 4, 8 and 16 bytes; any value
// for longer ones. The bytes before the end: '0' taken off with saturation, so that a sign
// becomes a leading zero, and the bytes before the word masked off by its length's row. Then
// pairs, fours and eights of digits combine by multiply-adds, as many as the length needs.
template <unsigned kMost>
MAXELEM_AVX2 std::uint64_t Value(const char* e, std::size_t n) {
  const Keep& keep = kKeep[n & 31];
  const __m128i zero = _mm_set1_epi8('0');
  const __m128i tens = _mm_setr_epi8(10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1);
  const __m128i hundreds = _mm_setr_epi16(100, 1, 100, 1, 100, 1, 100, 1);
  __m128i x;
  if constexpr (kMost == 4) {
    std::int32_t w = 0;
    std::memcpy(&w, e - 4, 4);
    x = _mm_and_si128(_mm_subs_epu8(_mm_cvtsi32_si128(w), zero),
                      _mm_cvtsi32_si128(static_cast<int>(keep.low >> 32)));
  } else if constexpr (kMost == 8) {
    x = _mm_subs_epu8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(e - 8)), zero);
    x = _mm_and_si128(x, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&keep.low)));
  } else {
    x = _mm_subs_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(e - 16)), zero);
    x = _mm_and_si128(x, _mm_load_si128(reinterpret_cast<const __m128i*>(&keep)));
  }
  x = _mm_maddubs_epi16(x, tens);   // pairs
  x = _mm_madd_epi16(x, hundreds);  // fours
  if constexpr (kMost == 4) return static_cast<std::uint32_t>(_mm_cvtsi128_si32(x));
  const __m128i myriads = _mm_setr_epi16(10000, 1, 10000, 1, 10000, 1, 10000, 1);
  x = _mm_madd_epi16(_mm_packus_epi32(x, x), myriads);  // eights
  if constexpr (kMost == 8) return static_cast<std::uint32_t>(_mm_cvtsi128_si32(x));
  // The first eight, times 10^8, and the last.
  x = _mm_add_epi64(_mm_mul_epu32(x, _mm_set_epi32(0, 0, 0, 100000000)), _mm_srli_epi64(x, 32));
#if defined(__x86_64__) || defined(_M_X64)
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(x));
#else
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(x)) |
         std::uint64_t{static_cast<std::uint32_t>(_mm_extract_epi32(x, 1))} << 32;
#endif
}

// Converts words from edge pair q on while each is at most kMost bytes (4, 8, 16) and, for 16,
// in range; returns the pair it stopped at. Up to 8 bytes a value is always in range.
template <unsigned kMost>
MAXELEM_AVX2 const std::uint32_t* Take(const char* p, const std::uint32_t* q,
                                       const std::uint32_t* end, int*& values) {
  for (; q != end; q += 2) {
    const char* const s = p + q[0];
    const char* const e = p + q[1];
    const auto neg = static_cast<unsigned>(*s == '-');
    const auto n = static_cast<std::size_t>(e - s);
    const std::uint64_t u = Value<kMost>(e, n);
    if constexpr (kMost < 16) {
      if (n - 1 >= kMost) break;
      *values++ = ToInt(neg, u);
    } else {
      const std::int64_t v = Signed(neg, u);
      if (n - 1 >= 16 || v != static_cast<int>(v)) break;
      *values++ = static_cast<int>(v);
    }
  }
  return q;
}

// Four words a round while all are at most 4 bytes, the common case of short numbers: each word's
// 4 bytes in a lane of its own, so that one set of vector steps converts all four, signs
// included, and one store writes them. Stops before the first round with a longer word, which is
// then Take's; returns the pair it stopped at.
MAXELEM_AVX2 const std::uint32_t* TakeFours(const char* p, const std::uint32_t* q,
                                            const std::uint32_t* end, int*& values) {
  // Row n of the masks of 4 bytes: the last n of them, as in kKeep.
  static constexpr auto kKeep4 = [] {
    std::array<std::uint32_t, 8> t{};
    for (std::size_t n = 1; n <= 4; ++n) t[n] = static_cast<std::uint32_t>(kKeep[n].low >> 32);
    return t;
  }();
  const __m128i zero = _mm_set1_epi8('0');
  const __m128i minus = _mm_set1_epi8('-');
  const __m128i tens = _mm_setr_epi8(10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1);
  const __m128i hundreds = _mm_setr_epi16(100, 1, 100, 1, 100, 1, 100, 1);
  for (; end - q >= 8; q += 8) {
    std::size_t n[4];
    for (int i = 0; i < 4; ++i) n[i] = q[2 * i + 1] - q[2 * i];
    if (((n[0] - 1) | (n[1] - 1) | (n[2] - 1) | (n[3] - 1)) >= 4) break;
    std::int32_t w[4];
    for (int i = 0; i < 4; ++i) std::memcpy(&w[i], p + q[2 * i + 1] - 4, 4);
    const __m128i raw = _mm_setr_epi32(w[0], w[1], w[2], w[3]);
    const __m128i keep =
        _mm_setr_epi32(static_cast<int>(kKeep4[n[0] & 7]), static_cast<int>(kKeep4[n[1] & 7]),
                       static_cast<int>(kKeep4[n[2] & 7]), static_cast<int>(kKeep4[n[3] & 7]));
    __m128i x = _mm_and_si128(_mm_subs_epu8(raw, zero), keep);
    x = _mm_madd_epi16(_mm_maddubs_epi16(x, tens), hundreds);
    // t: all ones in the lanes of words without a minus, 0 in the others; then t - (x ^ t) is
    // x where t is all ones, -x where it is 0.
    const __m128i t =
        _mm_cmpeq_epi32(_mm_and_si128(_mm_cmpeq_epi8(raw, minus), keep), _mm_setzero_si128());
    x = _mm_sub_epi32(t, _mm_xor_si128(x, t));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(values), x);
    values += 4;
  }
  return q;
}

}  // namespace

// The loop for words of up to 4, 8 or 16 bytes, whichever the block's words needed so far, as
// in the portable converter.
MAXELEM_AVX2 std::size_t Avx2(const char* p, const std::uint32_t* edges, std::size_t words,
                              int* values, unsigned& most) {
  const std::uint32_t* q = edges;
  const std::uint32_t* const end = edges + 2 * words;
  int* const first = values;
  if (most < 4) most = 4;
  for (;;) {
    if (most == 4) {
      q = Take<4>(p, TakeFours(p, q, end, values), end, values);
    } else if (most == 8) {
      q = Take<8>(p, q, end, values);
    } else {
      q = Take<16>(p, q, end, values);
    }
    if (q == end || most == 16) break;
    most *= 2;
  }
  return static_cast<std::size_t>(values - first);
}

}  // namespace convert
#endif
