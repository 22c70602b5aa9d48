// The converter for processors with AVX-512: eight words a round, four to a 512-bit vector, one
// 128-bit lane each, their lengths from the edges in one vector, the masks of their bytes by
// compares into mask registers, signs and range checks in the vectors, and one store for the
// eight. Built as avx512/target.h says.
#include "convert.h"

#include "avx512/target.h"

#ifdef MAXELEM_AVX512_NAME
#define MAXELEM_CONVERT_TARGET MAXELEM_AVX512_TARGET
#include "convert_ladder.h"
#include "x86/convert_sse.h"

namespace maxelem::convert {

namespace {

// The 16 bytes before each of the four ends, one to a 128-bit lane, the first in the lowest.
MAXELEM_AVX512_TARGET __m512i Lanes(const char* a, const char* b, const char* c, const char* d) {
  __m512i v = _mm512_castsi128_si512(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a - 16)));
  v = _mm512_inserti32x4(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(b - 16)), 1);
  v = _mm512_inserti32x4(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(c - 16)), 2);
  return _mm512_inserti32x4(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(d - 16)), 3);
}

// Eight words a round while all are at most kMost bytes (4, 8, 16, 32) and in range: words 0, 2,
// 4 and 6 in the lanes of one vector, 1, 3, 5 and 7 in another's, so that joining two lanes'
// digits leaves the values in order. A word's bytes by one compare of the places with the lengths,
// into a mask that zeroes the others as kZero is taken off.
template <unsigned kMost>
MAXELEM_AVX512_TARGET const std::uint32_t* Rounds(const char* p, const std::uint32_t* q,
                                                  const std::uint32_t* end, int*& values) {
  __m512i zero = _mm512_set1_epi8(bytes::kZero);
  const __m512i minus = _mm512_set1_epi8(bytes::kMinus);
  const __m512i tens = _mm512_set1_epi16(0x010A);          // bytes 10, 1
  const __m512i hundreds = _mm512_set1_epi32(0x00010064);  // 16-bit 100, 1
  const __m512i myriads = _mm512_set1_epi32(0x00012710);   // 16-bit 10000, 1
  __m512i none = _mm512_setzero_si512();
  const __m512i place =
      _mm512_broadcast_i32x4(_mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0));
  const __m512i order =
      _mm512_broadcast_i32x4(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
  __m512i high = _mm512_set1_epi8(8);  // each lane's byte 8
  const __m512i longer = _mm512_set1_epi32(kMost + 1);
  __m512i width = _mm512_set1_epi32(16);
  __m512i half = _mm512_set1_epi64(std::int64_t{1} << 31);
  __m512i highs = _mm512_set1_epi64(~std::int64_t{0xFFFFFFFF});
  std::uint16_t lows = 0x5555;
  std::uint8_t odd = 0xAA;
  MAXELEM_HOLD(zero, "v");
  MAXELEM_HOLD(none, "v");
  MAXELEM_HOLD(high, "v");
  MAXELEM_HOLD(width, "v");
  MAXELEM_HOLD(half, "v");
  MAXELEM_HOLD(highs, "v");
  MAXELEM_HOLD(lows, "k");
  MAXELEM_HOLD(odd, "k");
  for (; end - q >= 16; q += 16) {
    // The lengths: word i's in the low 32 bits of 64-bit lane i.
    const __m512i edges = _mm512_loadu_si512(q);
    const __m512i n = _mm512_sub_epi32(_mm512_srli_epi64(edges, 32), edges);
    if (_mm512_mask_cmpge_epu32_mask(lows, n, longer) != 0) break;
    const __m512i a = Lanes(p + q[1], p + q[5], p + q[9], p + q[13]);
    const __m512i b = Lanes(p + q[3], p + q[7], p + q[11], p + q[15]);
    // Up to 16 bytes, the place of each word's first byte in its lane, 16 - n, in all of the
    // lane's bytes: a lane of a holds that of the word in the low half of n's lane, one of b that
    // of the word in the high half. A byte is the word's from there on, and the shuffle by it
    // gives the sign. For 32, the length itself, since 16 - n may be below 0.
    __m512i la;
    __m512i lb;
    std::uint64_t ka;
    std::uint64_t kb;
    if constexpr (kMost <= 16) {
      const __m512i first = _mm512_sub_epi32(width, n);
      la = _mm512_shuffle_epi8(first, none);
      lb = _mm512_shuffle_epi8(first, high);
      ka = _mm512_cmpge_epu8_mask(order, la);
      kb = _mm512_cmpge_epu8_mask(order, lb);
    } else {
      la = _mm512_shuffle_epi8(n, none);
      lb = _mm512_shuffle_epi8(n, high);
      ka = _mm512_cmplt_epu8_mask(place, la);
      kb = _mm512_cmplt_epu8_mask(place, lb);
    }
    // For 32, a word's sign may be in either of its halves: a flag in the sign's byte, 1 in the
    // lanes of words 0, 2, 4 and 6, 2 in the others. The masks stay in mask registers, where the
    // 32-bit build would otherwise take them through memory.
    __m512i flags = none;
    if constexpr (kMost > 16) {
      const __m512i ba = Lanes(p + q[1] - 16, p + q[5] - 16, p + q[9] - 16, p + q[13] - 16);
      const __m512i bb = Lanes(p + q[3] - 16, p + q[7] - 16, p + q[11] - 16, p + q[15] - 16);
      const __m512i sixteen = _mm512_set1_epi8(16);
      const auto kba = _mm512_cmplt_epu8_mask(_mm512_add_epi8(place, sixteen), la);
      const auto kbb = _mm512_cmplt_epu8_mask(_mm512_add_epi8(place, sixteen), lb);
      // No digit but 0 before the last 16: those bytes, less '0' with saturation, are all 0.
      const __m512i rest = _mm512_or_si512(_mm512_maskz_subs_epu8(kba, ba, zero),
                                           _mm512_maskz_subs_epu8(kbb, bb, zero));
      if (_mm512_test_epi8_mask(rest, rest) != 0) break;
      const auto ma = _kor_mask64(_mm512_mask_cmpeq_epi8_mask(ka, a, minus),
                                  _mm512_mask_cmpeq_epi8_mask(kba, ba, minus));
      const auto mb = _kor_mask64(_mm512_mask_cmpeq_epi8_mask(kb, b, minus),
                                  _mm512_mask_cmpeq_epi8_mask(kbb, bb, minus));
      flags = _mm512_or_si512(_mm512_maskz_mov_epi8(ma, _mm512_set1_epi8(1)),
                              _mm512_maskz_mov_epi8(mb, _mm512_set1_epi8(2)));
    }
    __m512i x = _mm512_maskz_subs_epu8(ka, a, zero);
    __m512i y = _mm512_maskz_subs_epu8(kb, b, zero);
    x = _mm512_madd_epi16(_mm512_maddubs_epi16(x, tens), hundreds);  // fours
    y = _mm512_madd_epi16(_mm512_maddubs_epi16(y, tens), hundreds);
    std::uint8_t neg;
    if constexpr (kMost <= 16) {
      // The words with a minus: each word's first byte in all of its lane's bytes; a 64-bit lane
      // of each word, in the order of the words, compared with minuses.
      const __m512i fa = _mm512_shuffle_epi8(a, la);
      const __m512i fb = _mm512_shuffle_epi8(b, lb);
      neg = static_cast<std::uint8_t>(
          _mm512_cmpeq_epi64_mask(_mm512_mask_blend_epi64(odd, fa, fb), minus));
    } else {
      // Each lane's flags summed over its bytes, in the order of the words.
      const __m512i sums = _mm512_sad_epu8(flags, none);
      neg = static_cast<std::uint8_t>(_mm512_test_epi64_mask(
          _mm512_or_si512(_mm512_unpacklo_epi64(sums, sums), _mm512_unpackhi_epi64(sums, sums)),
          _mm512_set_epi64(2, 1, 2, 1, 2, 1, 2, 1)));
    }
    __m512i v;
    if constexpr (kMost == 4) {
      // Each word's value is the last 32-bit lane of its 128-bit one.
      const __m512i last = _mm512_setr_epi32(3, 19, 7, 23, 11, 27, 15, 31, 0, 0, 0, 0, 0, 0, 0, 0);
      v = _mm512_permutex2var_epi32(x, last, y);
      v = _mm512_mask_sub_epi32(v, neg, none, v);
    } else {
      // Eights, in 32-bit lanes: the first eight of word 2i, then its last, and those of word
      // 2i + 1, in 128-bit lane i.
      x = _mm512_madd_epi16(_mm512_packus_epi32(x, y), myriads);
      if constexpr (kMost == 8) {
        const __m512i lasts = _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 0, 0, 0, 0, 0, 0, 0, 0);
        v = _mm512_permutexvar_epi32(lasts, x);
        v = _mm512_mask_sub_epi32(v, neg, none, v);
      } else {
        // The first eight times 10^8, and the last: the values, in 64-bit lanes in the order of
        // the words; in range when adding 2^31 leaves their high halves 0.
        v = _mm512_add_epi64(_mm512_mul_epu32(x, _mm512_set1_epi64(100000000)),
                             _mm512_srli_epi64(x, 32));
        v = _mm512_mask_sub_epi64(v, neg, none, v);
        if (_mm512_test_epi64_mask(_mm512_add_epi64(v, half), highs) != 0) {
          break;
        }
        // Their low halves, by one permute, which timed a little faster than vpmovqd.
        v = _mm512_permutexvar_epi32(
            _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 0, 0, 0, 0, 0, 0, 0, 0), v);
      }
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(values), _mm512_castsi512_si256(v));
    values += 8;
  }
  return q;
}

// Sixteen words a round while all are at most 4 bytes and span at most 128, each in a 32-bit
// lane: two 64-byte loads of the text from 4 bytes before the first word's end, and one byte
// permute takes each word's last 4 bytes into its lane, rather than a load and insert for each.
MAXELEM_AVX512_TARGET const std::uint32_t* ShortsBySixteen(const char* p, const std::uint32_t* q,
                                                           const std::uint32_t* end, int*& values) {
  const __m512i evens =
      _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
  const __m512i odds = _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
  // A lane's low byte in all of its bytes; each byte's place; the length from which it is the
  // word's.
  const __m512i spread = _mm512_set4_epi32(0x0C0C0C0C, 0x08080808, 0x04040404, 0);
  const __m512i step = _mm512_set1_epi32(0x03020100);
  const __m512i need = _mm512_set1_epi32(0x01020304);
  const __m512i five = _mm512_set1_epi32(5);
  const __m512i half = _mm512_set1_epi8(64);
  __m512i zero = _mm512_set1_epi8(bytes::kZero);
  __m512i minus = _mm512_set1_epi8(bytes::kMinus);
  __m512i none = _mm512_setzero_si512();
  const __m512i tens = _mm512_set1_epi16(0x010A);          // bytes 10, 1
  const __m512i hundreds = _mm512_set1_epi32(0x00010064);  // 16-bit 100, 1
  MAXELEM_HOLD(zero, "v");
  MAXELEM_HOLD(minus, "v");
  MAXELEM_HOLD(none, "v");
  for (; end - q >= 32; q += 32) {
    const __m512i e0 = _mm512_loadu_si512(q);
    const __m512i e1 = _mm512_loadu_si512(q + 16);
    const __m512i ends = _mm512_permutex2var_epi32(e0, odds, e1);
    const __m512i n = _mm512_sub_epi32(ends, _mm512_permutex2var_epi32(e0, evens, e1));
    const std::uint32_t span = q[31] - q[1] + 4;  // from the first word's last 4 bytes on
    if (_mm512_cmpge_epu32_mask(n, five) != 0 || span > 128) break;
    // The last 64 bytes only when the words reach past the first 64; else the first again,
    // since they may lie more than 32 bytes before the text.
    // 16 words and their whitespace span 30 bytes or more: lo reads at most 30 past the last.
    static_assert(64 - (4 + 2 * 15) <= kReadAfter, "the first load ends within kReadAfter");
    const char* const text = p + q[1] - 4;
    const __m512i lo = _mm512_loadu_si512(text);
    const __m512i hi = _mm512_loadu_si512(span > 64 ? text + span - 64 : text);
    // Each byte's place from text; those from 64 on are in hi, which starts at span - 64.
    const __m512i at = _mm512_sub_epi32(ends, _mm512_set1_epi32(static_cast<int>(q[1])));
    __m512i x = _mm512_add_epi8(_mm512_shuffle_epi8(at, spread), step);
    x = _mm512_mask_add_epi8(x, _mm512_cmpge_epu8_mask(x, half), x,
                             _mm512_set1_epi8(static_cast<std::int8_t>(128 - span)));
    const __m512i w = _mm512_permutex2var_epi8(lo, x, hi);
    const auto keep = _mm512_cmpge_epu8_mask(_mm512_shuffle_epi8(n, spread), need);
    __m512i v = _mm512_maskz_subs_epu8(keep, w, zero);
    v = _mm512_madd_epi16(_mm512_maddubs_epi16(v, tens), hundreds);
    const auto neg = _mm512_test_epi32_mask(
        _mm512_movm_epi8(_mm512_mask_cmpeq_epi8_mask(keep, w, minus)), _mm512_set1_epi8(-1));
    _mm512_storeu_si512(values, _mm512_mask_sub_epi32(v, neg, none, v));
    values += 16;
  }
  return q;
}

// The loops for ByLength.
struct Loops {
  static constexpr std::ptrdiff_t kRound = 8;
  template <unsigned kMost>
  MAXELEM_AVX512_TARGET static const std::uint32_t* Up(const char* p, const std::uint32_t* q,
                                                       const std::uint32_t* end, int*& values) {
    if constexpr (kMost == 4) {
      return Take<4>(p, Rounds<4>(p, ShortsBySixteen(p, q, end, values), end, values), end, values);
    } else if constexpr (kMost == 32) {
      return TakeAny<8, Rounds<32>>(p, q, end, values);
    } else {
      return Take<kMost>(p, Rounds<kMost>(p, q, end, values), end, values);
    }
  }
};

}  // namespace

MAXELEM_AVX512_TARGET std::size_t MAXELEM_AVX512_NAME(const char* p, const std::uint32_t* edges,
                                                      std::size_t words, int* values,
                                                      unsigned& widest) {
  return ByLength<Loops>(p, edges, words, values, widest);
}

}  // namespace maxelem::convert
#endif
