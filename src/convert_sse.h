// What the vector converters do one word at a time, in 128-bit SSE vectors (SSE4.1, which both
// converters' targets include): a word's value from the 16 bytes before its end, and the loop
// that takes words while each fits, for the words after their last round and those of a round
// they refuse; and the loop for words of any length, which mixes the two. Included by each vector
// converter's file, and compiled there with its instructions (MAXELEM_CONVERT_TARGET, its target
// attribute), so every function here has internal linkage: no converter can end up calling a
// copy built for another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>  // std::memcpy

#include "bytes.h"
#include "convert.h"

#ifdef MAXELEM_SIMDE
#include "avx512_emulated.h"  // SIMDe's portable intrinsics, as the includer's
#else
#include <immintrin.h>
#endif

#ifndef MAXELEM_CONVERT_TARGET
#define MAXELEM_CONVERT_TARGET
#endif

namespace maxelem::convert {

static_assert(bytes::kPlus < bytes::kZero && bytes::kMinus < bytes::kZero,
              "kZero taken off a sign with saturation leaves 0, a leading zero");

// The value of the word of n bytes that ends at e, for words of up to 4, 8 and 16 bytes; any value
// for longer ones. The bytes before the end: '0' taken off with saturation, so that a sign
// becomes a leading zero, and the bytes before the word masked off by its length's row. Then
// pairs, fours and eights of digits combine by multiply-adds, as many as the length needs.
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

// Whether the bytes of [a, b) are all '0' or a sign: the digits of a long word before its last
// 16, and its sign. 16 bytes at a time from b back; the last load reads up to 16 bytes before a,
// masked off, and so does the one load when a word has no such digits.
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

// Converts words from edge pair q on while each is at most kMost bytes (4, 8, 16) and, for 16,
// in range, or for 32 in range whatever its length. Up to 8 bytes a value is always in range.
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

// Words of any length: rounds of kRound words (Rounds, the converter's loop of them) while they
// allow it, and a round they refuse one word at a time, then rounds again, so that a rare word of
// over 32 bytes costs one round, not the rest of the group.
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
