// What the AVX-512 kernel's two shapes (avx512/target.h) share: the classes of a chunk's bytes, the
// sum of the line feeds counted in a vector, and the compress that stores a chunk's edges. Included
// by their two files alone, after target.h and scan.h; internal linkage, as x86/features.h says.
#pragma once

#include <bit>  // std::countr_zero, std::popcount

#define MAXELEM_EDGES_TARGET MAXELEM_AVX512_TARGET
#include "scan_edges.h"

namespace maxelem::scan {
namespace {

// Each byte's place in a chunk, which the compress packs.
struct Places {
  alignas(64) unsigned char bytes[64];
  alignas(64) std::uint32_t lanes[16];  // the same places, one to a 32-bit lane
};
constexpr Places kPlaces = [] {
  Places t{};
  for (unsigned i = 0; i < 64; ++i) t.bytes[i] = static_cast<unsigned char>(i);
  for (unsigned i = 0; i < 16; ++i) t.lanes[i] = i;
  return t;
}();

// Each byte's classes as bits, for a lookup of all of them at once: bytes below kLookupEnd look
// up their own entry of kClassTable, the others are clamped to kLookupEnd, whose low six bits
// look up entry 0, of the byte 0, which is in no class. Bit 0 marks the line feed, so that a
// chunk's classes added byte by byte count its line feeds in the low five bits of each byte lane
// (Sum); the class bits above them carry out of the lane, into nothing.
constexpr char kLookupEnd = 0x40;
constexpr unsigned char kSpaceBit = 0x80;
constexpr char kDigitBit = 0x40;
constexpr char kSignBit = 0x20;
constexpr char kLineFeedBit = 0x01;
constexpr char kFeedCount = 0x1F;  // the low bits of a lane, which count its line feeds (Sum)
static_assert(kLineFeedBit == 1 && ((kSpaceBit | kDigitBit | kSignBit) & kFeedCount) == 0,
              "a lane's classes added count its line feeds below every other class's bit");
constexpr bool InLookup(char c) { return c > 0 && c < kLookupEnd; }
static_assert(InLookup(bytes::kZero) && InLookup(bytes::kZero + 9) && InLookup(bytes::kLineFeed),
              "the digits and the line feed are in the lookup");

struct ClassTable {
  alignas(64) unsigned char bytes[64];
};
constexpr ClassTable kClassTable = [] {
  ClassTable t{};
  for (char c = 1; c < kLookupEnd; ++c) {
    t.bytes[static_cast<unsigned char>(c)] = static_cast<unsigned char>(
        (bytes::IsSpace(c) ? kSpaceBit : 0) | (bytes::IsDigit(c) ? kDigitBit : 0) |
        (bytes::IsSign(c) ? kSignBit : 0) | (c == bytes::kLineFeed ? kLineFeedBit : 0));
  }
  return t;
}();

// The bytes of a set that the lookup cannot hold, for a compare of their own: none for the sets
// of bytes.h.
template <std::size_t N>
constexpr std::size_t CountOutside(const char (&set)[N]) {
  std::size_t n = 0;
  for (const char c : set) n += InLookup(c) ? 0u : 1u;
  return n;
}
template <std::size_t M, std::size_t N>
constexpr std::array<char, M> OutsideOf(const char (&set)[N]) {
  std::array<char, M> t{};
  std::size_t n = 0;
  for (const char c : set) {
    if (!InLookup(c)) t[n++] = c;
  }
  return t;
}
constexpr auto kSpacesOutside = OutsideOf<CountOutside(bytes::kSpaces)>(bytes::kSpaces);
constexpr auto kSignsOutside = OutsideOf<CountOutside(bytes::kSigns)>(bytes::kSigns);

// A class's mask m with the bytes of v that are in `outside` added, by a compare with each.
template <std::size_t N>
MAXELEM_AVX512_TARGET std::uint64_t Outside(std::uint64_t m, __m512i v,
                                            const std::array<char, N>& outside) {
  for (const char c : outside)
    m = _kor_mask64(m, _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(static_cast<std::int8_t>(c))));
  return m;
}

// The sum of the low five bits of a vector's byte lanes. The AVX-512 kernels count line feeds in
// such a vector, each byte lane adding one for each of its chunks' line feeds, with no mask's
// move, popcount or add: the 64-bit shape adds each chunk's classes (kLineFeedBit), the 32-bit
// one subtracts the mask of the compare that found them. A group gives a lane at most
// kGroup / 64, the lanes' bound.
MAXELEM_AVX512_TARGET std::size_t Sum(__m512i feeds) {
  static_assert(kGroup / 64 <= kFeedCount,
                "the low bits of a byte lane count a group's line feeds");
  const __m512i s = _mm512_sad_epu8(_mm512_and_si512(feeds, _mm512_set1_epi8(kFeedCount)),
                                    _mm512_setzero_si512());
  const __m256i h = _mm256_add_epi64(_mm512_castsi512_si256(s), _mm512_extracti64x4_epi64(s, 1));
  const __m128i g = _mm_add_epi64(_mm256_castsi256_si128(h), _mm256_extracti128_si256(h, 1));
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_add_epi64(g, _mm_unpackhi_epi64(g, g))));
}

// A chunk's edge store, as StoreInRounds. The compress packs the bits' places into a vector's low
// bytes, each 16 widened to 32-bit offsets and stored as one vector: one store, or three past 16
// (within kEdgeRoom, since no chunk has more edges than bytes), rather than a branch at each 16,
// which mispredicts where chunks hold about 32. Where they hold about 16 (words of mixed lengths)
// the branch at 16 would go either way at random, so once two chunks' counts fall on both sides
// of 16, the group's chunks store three whatever the count; groups whose counts stay on one side
// (seq -w's 14 to 16, or 32) store as many as they need. Each shape counts and widens its own
// way: CompressOps::PopCount and CompressOps::Quarter.
static_assert(kEdgeRoom >= kGroup, "a chunk's stores stay within its 64 bytes' room");
template <class CompressOps>
struct Compress {
  std::uint32_t* out;
  unsigned more = 16;   // the stores past the first are made when the count is above it
  unsigned last = ~0u;  // the last chunk's count less 17, mod 2^32

  // The edges of `bits` from the places `from`, plus `base`, the chunk's offset in each 32-bit
  // lane, stored from out on.
  MAXELEM_AVX512_TARGET void operator()(std::uint64_t bits, __m512i from, __m512i base) {
    const __m512i places = _mm512_maskz_compress_epi8(bits, from);
    const unsigned count = CompressOps::PopCount(bits);
    const auto store = [&](std::size_t j) MAXELEM_AVX512_TARGET {
      _mm512_storeu_si512(out + 16 * j, _mm512_add_epi32(CompressOps::Quarter(places, j), base));
    };
    store(0);
    if (count > more) {
      store(1);
      store(2);
      if (count > 48) store(3);
    }
    out += count;
    // Without a branch, which would go either way where the counts do: a change of side, of the
    // top bit of the count less 17, takes `more` to 0 for the rest of the group.
    const unsigned side = count - 17;  // its top bit set when 16 or fewer
    more &= ((side ^ last) >> 31) - 1;
    last = side;
  }
};

}  // namespace
}  // namespace maxelem::scan
