// The converter for processors with AVX2: each word's bytes in a vector lane of their own, the
// digits combined by multiply-adds, eight or four words at a time where they allow it.
#include "convert.h"

#include "x86/features.h"

#ifdef MAXELEM_X86
#include <immintrin.h>

#include <array>
#include <cstring>  // std::memcpy

#define MAXELEM_CONVERT_TARGET MAXELEM_AVX2_TARGET
#include "convert_ladder.h"
#include "x86/convert_sse.h"

namespace maxelem::convert {

namespace {

// Four words a round while all are at most 4 bytes, the common case: each word's 4 bytes in a lane
// of their own, so that one set of steps converts all four, signs included; after ShortsByEight,
// for a group's last words and a round of eight that holds a longer word.
MAXELEM_AVX2_TARGET const std::uint32_t* ShortsByFour(const char* p, const std::uint32_t* q,
                                                      const std::uint32_t* end, int*& values) {
  const __m128i zero = _mm_set1_epi8(bytes::kZero);
  const __m128i minus = _mm_set1_epi8(bytes::kMinus);
  const __m128i tens = _mm_setr_epi8(10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1);
  const __m128i hundreds = _mm_setr_epi16(100, 1, 100, 1, 100, 1, 100, 1);
  const __m128i four = _mm_set1_epi32(4);
  // The low byte of each 32-bit lane in all of its bytes, and each byte's place from the end.
  const __m128i spread = _mm_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12);
  const __m128i place = _mm_setr_epi8(3, 2, 1, 0, 3, 2, 1, 0, 3, 2, 1, 0, 3, 2, 1, 0);
  for (; end - q >= 8; q += 8) {
    // The four lengths, one to a 32-bit lane, from the starts and ends in the edges; a byte of a
    // lane is its word's when its place from the end is below the length.
    const __m128 e01 = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)));
    const __m128 e23 = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 4)));
    const __m128i n = _mm_sub_epi32(_mm_castps_si128(_mm_shuffle_ps(e01, e23, 0xDD)),
                                    _mm_castps_si128(_mm_shuffle_ps(e01, e23, 0x88)));
    if (_mm_movemask_epi8(_mm_cmpgt_epi32(n, four)) != 0) break;
    std::int32_t w[4];
    for (std::size_t i = 0; i < 4; ++i) std::memcpy(&w[i], p + q[2 * i + 1] - 4, 4);
    const __m128i raw = _mm_setr_epi32(w[0], w[1], w[2], w[3]);
    const __m128i keep = _mm_cmpgt_epi8(_mm_shuffle_epi8(n, spread), place);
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

// The lengths of the eight words whose edges are at q, in the order 0, 1, 4, 5, 2, 3, 6, 7.
MAXELEM_AVX2_TARGET __m256i LengthsOfEight(const std::uint32_t* q) {
  const __m256 e0 = _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q)));
  const __m256 e1 =
      _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 8)));
  return _mm256_sub_epi32(_mm256_castps_si256(_mm256_shuffle_ps(e0, e1, 0xDD)),
                          _mm256_castps_si256(_mm256_shuffle_ps(e0, e1, 0x88)));
}

// Eight words a round, as ShortsByFour with 256-bit vectors. The low 128-bit lane takes words 0,
// 1, 4 and 5, the high one 2, 3, 6 and 7, the order in which a 256-bit shuffle of the edges gives
// their ends; a permute puts the values back in order before the one store.
MAXELEM_AVX2_TARGET const std::uint32_t* ShortsByEight(const char* p, const std::uint32_t* q,
                                                       const std::uint32_t* end, int*& values) {
  const __m256i zero = _mm256_set1_epi8(bytes::kZero);
  const __m256i minus = _mm256_set1_epi8(bytes::kMinus);
  const __m256i tens = _mm256_set1_epi16(0x010A);          // bytes 10, 1
  const __m256i hundreds = _mm256_set1_epi32(0x00010064);  // 16-bit 100, 1
  const __m256i four = _mm256_set1_epi32(4);
  const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12, 0, 0,
                                          0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12);
  const __m256i place = _mm256_setr_epi8(3, 2, 1, 0, 3, 2, 1, 0, 3, 2, 1, 0, 3, 2, 1, 0, 3, 2, 1, 0,
                                         3, 2, 1, 0, 3, 2, 1, 0, 3, 2, 1, 0);
  const __m256i order = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
  for (; end - q >= 16; q += 16) {
    const __m256i n = LengthsOfEight(q);
    if (_mm256_movemask_epi8(_mm256_cmpgt_epi32(n, four)) != 0) break;
    std::int32_t w[8];
    for (std::size_t i = 0; i < 8; ++i) std::memcpy(&w[i], p + q[2 * i + 1] - 4, 4);
    const __m256i raw = _mm256_setr_epi32(w[0], w[1], w[4], w[5], w[2], w[3], w[6], w[7]);
    const __m256i keep = _mm256_cmpgt_epi8(_mm256_shuffle_epi8(n, spread), place);
    __m256i x = _mm256_and_si256(_mm256_subs_epu8(raw, zero), keep);
    x = _mm256_madd_epi16(_mm256_maddubs_epi16(x, tens), hundreds);
    const __m256i t = _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_cmpeq_epi8(raw, minus), keep),
                                         _mm256_setzero_si256());
    x = _mm256_sub_epi32(t, _mm256_xor_si256(x, t));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(values), _mm256_permutevar8x32_epi32(x, order));
    values += 8;
  }
  return q;
}

// The 8 bytes at s, in the low half of a vector.
MAXELEM_AVX2_TARGET __m128i Eight(const char* s) {
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s));
}

// The 8 bytes at each of a, b, c and d, in the 64-bit lanes of a vector in that order.
MAXELEM_AVX2_TARGET __m256i Quads(const char* a, const char* b, const char* c, const char* d) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi64(Eight(a), Eight(b))),
                                 _mm_unpacklo_epi64(Eight(c), Eight(d)), 1);
}

// Eight words a round while all are at most 8 bytes: each word's last 8 bytes in a 64-bit lane,
// four to a vector, so that one set of steps converts all eight, signs included. The lengths in
// the order of ShortsByEight's, 0, 1, 4, 5 and 2, 3, 6, 7, which the eights come out in too.
MAXELEM_AVX2_TARGET const std::uint32_t* EightsByEight(const char* p, const std::uint32_t* q,
                                                       const std::uint32_t* end, int*& values) {
  const __m256i zero = _mm256_set1_epi8(bytes::kZero);
  const __m256i minus = _mm256_set1_epi8(bytes::kMinus);
  const __m256i tens = _mm256_set1_epi16(0x010A);          // bytes 10, 1
  const __m256i hundreds = _mm256_set1_epi32(0x00010064);  // 16-bit 100, 1
  const __m256i myriads = _mm256_set1_epi32(0x00012710);   // 16-bit 10000, 1
  const __m256i eight = _mm256_set1_epi32(8);
  // The low bytes of lengths 0 and 1 of a 128-bit lane, and of 2 and 3, each in eight bytes; each
  // byte's place from the end of its eight.
  const __m256i spread_x = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 4, 4, 4, 4, 4, 4, 4, 4, 0, 0, 0,
                                            0, 0, 0, 0, 0, 4, 4, 4, 4, 4, 4, 4, 4);
  const __m256i spread_y = _mm256_setr_epi8(8, 8, 8, 8, 8, 8, 8, 8, 12, 12, 12, 12, 12, 12, 12, 12,
                                            8, 8, 8, 8, 8, 8, 8, 8, 12, 12, 12, 12, 12, 12, 12, 12);
  const __m256i place = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 7, 6, 5, 4, 3, 2, 1, 0, 7, 6, 5, 4,
                                         3, 2, 1, 0, 7, 6, 5, 4, 3, 2, 1, 0);
  const __m256i order = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
  for (; end - q >= 16; q += 16) {
    const __m256i n = LengthsOfEight(q);
    if (_mm256_movemask_epi8(_mm256_cmpgt_epi32(n, eight)) != 0) break;
    // Words 0 to 3 in x's lanes, 4 to 7 in y's; a byte is its word's when its place is below the
    // length.
    const __m256i x = Quads(p + q[1] - 8, p + q[3] - 8, p + q[5] - 8, p + q[7] - 8);
    const __m256i y = Quads(p + q[9] - 8, p + q[11] - 8, p + q[13] - 8, p + q[15] - 8);
    const __m256i kx = _mm256_cmpgt_epi8(_mm256_shuffle_epi8(n, spread_x), place);
    const __m256i ky = _mm256_cmpgt_epi8(_mm256_shuffle_epi8(n, spread_y), place);
    __m256i fx = _mm256_and_si256(_mm256_subs_epu8(x, zero), kx);
    __m256i fy = _mm256_and_si256(_mm256_subs_epu8(y, zero), ky);
    fx = _mm256_madd_epi16(_mm256_maddubs_epi16(fx, tens), hundreds);  // fours
    fy = _mm256_madd_epi16(_mm256_maddubs_epi16(fy, tens), hundreds);
    __m256i v = _mm256_madd_epi16(_mm256_packus_epi32(fx, fy), myriads);  // eights
    // All ones in the lanes of words without a minus, packed into the order of the eights.
    const __m256i none = _mm256_setzero_si256();
    const __m256i tx = _mm256_cmpeq_epi64(_mm256_and_si256(_mm256_cmpeq_epi8(x, minus), kx), none);
    const __m256i ty = _mm256_cmpeq_epi64(_mm256_and_si256(_mm256_cmpeq_epi8(y, minus), ky), none);
    const __m256i t = _mm256_packs_epi32(tx, ty);
    v = _mm256_sub_epi32(t, _mm256_xor_si256(v, t));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(values), _mm256_permutevar8x32_epi32(v, order));
    values += 8;
  }
  return q;
}

// The 16 bytes at a and those at b, as the low and the high half of a vector.
MAXELEM_AVX2_TARGET __m256i Both(const void* a, const void* b) {
  return _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(static_cast<const __m128i*>(a))),
      _mm_loadu_si128(static_cast<const __m128i*>(b)), 1);
}

// For a word of n <= 32 bytes, kDigitMasks's rows for the 32 bytes before its end: `last` for the
// 16 that hold its value, `before` for the rest of it (its sign, and zeros). Rows loaded two to a
// vector, since spreading the lengths across the two 128-bit lanes for a compare, as ShortsByFour
// does, made the rounds slower, though it took fewer instructions.
struct alignas(16) DigitMasks32 {
  DigitMasks before;
  DigitMasks last;
};
inline constexpr auto kDigitMasks32 = [] {
  std::array<DigitMasks32, 33> t{};
  for (std::size_t n = 1; n <= 32; ++n)
    t[n] = {kDigitMasks[n > 16 ? n - 16 : 0], kDigitMasks[n > 16 ? 16 : n]};
  return t;
}();

// Four words a round while all are at most kMost bytes (8, 16, 32) and in range: two words to a
// 256-bit vector, one 128-bit lane each, the eights of all four combined by one set of steps, signs
// and range checks included. For 32, the 16 bytes before each word's last 16 must hold no digit
// but 0.
template <unsigned kMost>
MAXELEM_AVX2_TARGET const std::uint32_t* Rounds(const char* p, const std::uint32_t* q,
                                                const std::uint32_t* end, int*& values) {
  const __m256i zero = _mm256_set1_epi8(bytes::kZero);
  const __m256i minus = _mm256_set1_epi8(bytes::kMinus);
  const __m256i tens = _mm256_set1_epi16(0x010A);          // bytes 10, 1
  const __m256i hundreds = _mm256_set1_epi32(0x00010064);  // 16-bit 100, 1
  const __m256i myriads = _mm256_set1_epi32(0x00012710);   // 16-bit 10000, 1
  const __m256i e8 = _mm256_set1_epi64x(100000000);
  const __m256i most = _mm256_set1_epi64x(INT32_MAX);
  const __m256i least = _mm256_set1_epi64x(INT32_MIN);
  const __m256i none = _mm256_setzero_si256();
  for (; end - q >= 8; q += 8) {
    // The masks of the words' bytes, in the lanes of a and b below, and for 32 of the 16 bytes
    // before them: rows of the table on 64-bit processors; on 32-bit ones, whose seven general
    // registers cannot hold the four lengths and rows with the pointers, by compares of each
    // byte's place with the lengths, spread from one vector.
    __m256i ka;
    __m256i kb;
    __m256i kba;
    __m256i kbb;
    if constexpr (sizeof(void*) >= 8) {
      std::size_t n[4];
      for (std::size_t i = 0; i < 4; ++i) n[i] = q[2 * i + 1] - q[2 * i];
      if (((n[0] - 1) | (n[1] - 1) | (n[2] - 1) | (n[3] - 1)) >= kMost) break;
      ka = Both(&kDigitMasks32[n[0]].last, &kDigitMasks32[n[1]].last);
      kb = Both(&kDigitMasks32[n[2]].last, &kDigitMasks32[n[3]].last);
      if constexpr (kMost > 16) {
        kba = Both(&kDigitMasks32[n[0]].before, &kDigitMasks32[n[1]].before);
        kbb = Both(&kDigitMasks32[n[2]].before, &kDigitMasks32[n[3]].before);
      }
    } else {
      // Word i's length in the low 32 bits of 64-bit lane i.
      const __m256i edges = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
      const __m256i n = _mm256_sub_epi32(_mm256_srli_epi64(edges, 32), edges);
      const __m256i over = _mm256_cmpgt_epi32(n, _mm256_set1_epi32(kMost));
      if ((_mm256_movemask_ps(_mm256_castsi256_ps(over)) & 0x55) != 0) break;
      // A byte at place j of its 16 is the word's when the length is above 15 - j (31 - j for the
      // 16 before); lengths up to 32 compare as bytes.
      const __m256i place = _mm256_broadcastsi128_si256(
          _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0));
      const __m256i la = _mm256_shuffle_epi8(
          _mm256_permutevar8x32_epi32(n, _mm256_setr_epi32(0, 0, 0, 0, 2, 2, 2, 2)), none);
      const __m256i lb = _mm256_shuffle_epi8(
          _mm256_permutevar8x32_epi32(n, _mm256_setr_epi32(4, 4, 4, 4, 6, 6, 6, 6)), none);
      ka = _mm256_cmpgt_epi8(la, place);
      kb = _mm256_cmpgt_epi8(lb, place);
      if constexpr (kMost > 16) {
        const __m256i sixteen = _mm256_set1_epi8(16);
        kba = _mm256_cmpgt_epi8(_mm256_sub_epi8(la, sixteen), place);
        kbb = _mm256_cmpgt_epi8(_mm256_sub_epi8(lb, sixteen), place);
      }
    }
    const __m256i a = Both(p + q[1] - 16, p + q[3] - 16);  // words 0 and 1
    const __m256i b = Both(p + q[5] - 16, p + q[7] - 16);  // words 2 and 3
    __m256i ma = _mm256_and_si256(_mm256_cmpeq_epi8(a, minus), ka);
    __m256i mb = _mm256_and_si256(_mm256_cmpeq_epi8(b, minus), kb);
    if constexpr (kMost > 16) {
      const __m256i ba = Both(p + q[1] - 32, p + q[3] - 32);
      const __m256i bb = Both(p + q[5] - 32, p + q[7] - 32);
      const __m256i digits = _mm256_or_si256(_mm256_and_si256(_mm256_cmpgt_epi8(ba, zero), kba),
                                             _mm256_and_si256(_mm256_cmpgt_epi8(bb, zero), kbb));
      if (_mm256_testz_si256(digits, digits) == 0) break;
      ma = _mm256_or_si256(ma, _mm256_and_si256(_mm256_cmpeq_epi8(ba, minus), kba));
      mb = _mm256_or_si256(mb, _mm256_and_si256(_mm256_cmpeq_epi8(bb, minus), kbb));
    }
    __m256i x = _mm256_and_si256(_mm256_subs_epu8(a, zero), ka);
    __m256i y = _mm256_and_si256(_mm256_subs_epu8(b, zero), kb);
    x = _mm256_madd_epi16(_mm256_maddubs_epi16(x, tens), hundreds);  // fours
    y = _mm256_madd_epi16(_mm256_maddubs_epi16(y, tens), hundreds);
    // Eights, in 32-bit lanes: words 0 and 2 in the low 128 bits, 1 and 3 in the high, the first
    // eight of each word, then its last; then the values in 64-bit lanes, in the order 0, 2, 1, 3.
    x = _mm256_madd_epi16(_mm256_packus_epi32(x, y), myriads);
    x = _mm256_add_epi64(_mm256_mul_epu32(x, e8), _mm256_srli_epi64(x, 32));
    // The minus of each word, summed over its bytes and into the same order.
    const __m256i sa = _mm256_sad_epu8(ma, none);
    const __m256i sb = _mm256_sad_epu8(mb, none);
    const __m256i s = _mm256_or_si256(_mm256_unpacklo_epi64(sa, sb), _mm256_unpackhi_epi64(sa, sb));
    const __m256i t = _mm256_cmpeq_epi64(s, none);
    x = _mm256_sub_epi64(t, _mm256_xor_si256(x, t));
    const __m256i out = _mm256_or_si256(_mm256_cmpgt_epi64(x, most), _mm256_cmpgt_epi64(least, x));
    if (_mm256_testz_si256(out, out) == 0) break;
    x = _mm256_permutevar8x32_epi32(x, _mm256_setr_epi32(0, 4, 2, 6, 0, 0, 0, 0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(values), _mm256_castsi256_si128(x));
    values += 4;
  }
  return q;
}

// The loops for ByLength.
struct Loops {
  static constexpr std::ptrdiff_t kRound = 4;
  template <unsigned kMost>
  MAXELEM_AVX2_TARGET static const std::uint32_t* Up(const char* p, const std::uint32_t* q,
                                                     const std::uint32_t* end, int*& values) {
    if constexpr (kMost == 4) {
      return Take<4>(p, ShortsByFour(p, ShortsByEight(p, q, end, values), end, values), end,
                     values);
    } else if constexpr (kMost == 8) {
      return Take<8>(p, Rounds<8>(p, EightsByEight(p, q, end, values), end, values), end, values);
    } else if constexpr (kMost == 16) {
      return Take<16>(p, Rounds<16>(p, q, end, values), end, values);
    } else {
      return TakeAny<4, Rounds<32>>(p, q, end, values);
    }
  }
};

}  // namespace

MAXELEM_AVX2_TARGET std::size_t Avx2(const char* p, const std::uint32_t* edges, std::size_t words,
                                     int* values, unsigned& widest) {
  return ByLength<Loops>(p, edges, words, values, widest);
}

}  // namespace maxelem::convert
#endif
