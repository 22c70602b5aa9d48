// What the vector converters do one word at a time, in 128-bit vectors (SSE4.1, in both their
// targets): a word's value, the loop for words that their rounds leave, and the loop for words of
// any length. Compiled in each vector converter's file (MAXELEM_CONVERT_TARGET), as x86/features.h
// says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>  // std::memcpy

#include "bytes.h"
#include "convert.h"

#ifdef MAXELEM_SIMDE
#include "avx512/emulated.h"  // SIMDe's portable intrinsics, as the includer's
#else
#include <immintrin.h>
#endif

#ifndef MAXELEM_CONVERT_TARGET
#define MAXELEM_CONVERT_TARGET
#endif

namespace maxelem::convert {

static_assert(bytes::kPlus < bytes::kZero && bytes::kMinus < bytes::kZero,
              "kZero taken off a sign with saturation leaves 0, a leading zero");

// The value of the word of n <= kMost bytes that ends at e, as the portable Value4 to Value16, but
// with kZero taken off with saturation, so that a sign becomes a leading zero, and multiply-adds.
template <unsigned kMost>
MAXELEM_CONVERT_TARGET static inline std::uint64_t Value(const char* e, std::size_t n) {
  const DigitMasks& keep = kDigitMasks[n & 31];
  const __m128i zero = _mm_set1_epi8(bytes::kZero);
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
#if defined(MAXELEM_X86_64) || defined(MAXELEM_SIMDE)
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(x));
#else
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(x)) |
         std::uint64_t{static_cast<std::uint32_t>(_mm_extract_epi32(x, 1))} << 32;
#endif
}

// Whether the bytes of [a, b) are all zeros or a sign, as the portable AllZeros, 16 at a time.
MAXELEM_CONVERT_TARGET static inline bool AllZeros(const char* a, const char* b) {
  const __m128i zero = _mm_set1_epi8(bytes::kZero);
  for (; b - a > 16; b -= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b - 16));
    if (_mm_movemask_epi8(_mm_cmpgt_epi8(v, zero)) != 0) return false;
  }
  const auto r = static_cast<unsigned>(b > a ? b - a : 0);  // the last r bytes of the 16
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b - 16));
  return (static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(v, zero))) >> (16 - r)) == 0;
}

// The portable Take, for lengths in bytes.
template <unsigned kMost>
MAXELEM_CONVERT_TARGET static inline const std::uint32_t* Take(const char* p,
                                                               const std::uint32_t* q,
                                                               const std::uint32_t* end,
                                                               int*& values) {
  for (; q != end; q += 2) {
    const char* const s = p + q[0];
    const char* const e = p + q[1];
    const auto neg = static_cast<unsigned>(*s == bytes::kMinus);
    const auto n = static_cast<std::size_t>(e - s);
    if constexpr (kMost < 16) {
      const std::uint64_t u = Value<kMost>(e, n);
      if (n - 1 >= kMost) break;
      *values++ = ToInt(neg, u);
    } else if constexpr (kMost == 16) {
      const std::int64_t v = Signed(neg, Value<16>(e, n));
      if (n - 1 >= 16 || v != static_cast<int>(v)) break;
      *values++ = static_cast<int>(v);
    } else {
      // The last 16 bytes give the value; any digit before them must be 0.
      const std::int64_t v = Signed(neg, Value<16>(e, n < 16 ? n : 16));
      if (v != static_cast<int>(v) || !AllZeros(s, e - 16)) break;
      *values++ = static_cast<int>(v);
    }
  }
  return q;
}

// Words of any length: the converter's Rounds of kRound words while they allow it, and a round
// they refuse one word at a time, so that a rare word of over 32 bytes costs one round only.
template <std::ptrdiff_t kRound, auto Rounds>
MAXELEM_CONVERT_TARGET static inline const std::uint32_t* TakeAny(const char* p,
                                                                  const std::uint32_t* q,
                                                                  const std::uint32_t* end,
                                                                  int*& values) {
  for (;;) {
    q = Rounds(p, q, end, values);
    const std::uint32_t* const stop = end - q >= 2 * kRound ? q + 2 * kRound : end;
    const std::uint32_t* const r = Take<32>(p, q, stop, values);
    if (r != stop || r == end) return r;
    q = r;
  }
}

}  // namespace maxelem::convert
