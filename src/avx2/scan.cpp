// The AVX2 kernel: 32 bytes per compare, and tzcnt and popcnt for the edges, or on dense text a
// table.
#include "scan.h"

#include "x86/features.h"

#ifdef MAXELEM_X86
#include <immintrin.h>

#include <array>
#include <cstring>  // std::memcpy

#define MAXELEM_EDGES_TARGET MAXELEM_AVX2_TARGET
#include "scan_edges.h"

namespace maxelem::scan {
namespace {

// Bytes in [lo, lo + n), as in the SSE2 kernel.
MAXELEM_AVX2_TARGET __m256i InRange(__m256i v, char lo, char n) {
  const __m256i x = _mm256_add_epi8(v, _mm256_set1_epi8(static_cast<char>(0x80 - lo)));
  return _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(-128 + n)), x);
}

// A set's bytes: the lookup `table` on the low four bits, and a compare with each byte it cannot
// hold. For the signs, one lookup and compare rather than a compare with each sign and their
// union: one constant vector rather than two, which the 32-bit build's eight registers feel.
template <std::size_t N>
MAXELEM_AVX2_TARGET __m256i InSet(__m256i table, __m256i v, const std::array<char, N>& apart) {
  __m256i m = _mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, v), v);
  for (const char c : apart) m = _mm256_or_si256(m, _mm256_cmpeq_epi8(v, _mm256_set1_epi8(c)));
  return m;
}

// A table of bytes::ByLowBits in both 16-byte lanes of a vector.
constexpr std::array<char, 32> Twice(const std::array<char, 16>& table) {
  std::array<char, 32> t{};
  for (std::size_t i = 0; i < 32; ++i) t[i] = table[i % 16];
  return t;
}
constexpr auto kSpacesTwice = Twice(bytes::kSpacesByLowBits);
constexpr auto kSignsTwice = Twice(bytes::kSignsByLowBits);

// Half h of a chunk's mask, stored where it goes (x86 keeps the low half first): in 32-bit builds
// each half as soon as it is made, since GCC builds a 64-bit mask from two there through SSE moves
// and inserts and a copy on the stack. 64-bit builds join them into one 64-bit store: two 32-bit
// stores a mask there took seq -w's output 0.95 times as fast. Unused in 64-bit builds.
[[maybe_unused]] MAXELEM_AVX2_TARGET void StoreHalf(std::uint64_t& m, std::size_t h,
                                                    std::uint32_t half) {
  std::memcpy(reinterpret_cast<unsigned char*>(&m) + sizeof half * h, &half, sizeof half);
}

MAXELEM_AVX2_TARGET std::uint32_t MoveMask(__m256i m) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(m));
}

// For each byte k of a chunk's mask and each value of it, the places in the chunk of its set
// bits, from the lowest: 8k plus their places in the byte.
constexpr auto kBitPlaces = [] {
  std::array<std::array<std::array<std::uint8_t, 8>, 256>, 8> t{};
  for (unsigned k = 0; k < 8; ++k) {
    for (unsigned b = 0; b < 256; ++b) {
      unsigned n = 0;
      for (unsigned i = 0; i < 8; ++i) {
        if (((b >> i) & 1) != 0) t[k][b][n++] = static_cast<std::uint8_t>(8 * k + i);
      }
    }
  }
  return t;
}();

// tzcnt, as an intrinsic rather than std::countr_zero, whose result for 0 lets the compiler
// turn the rounds of stores into branches on the mask running out.
struct RoundsByTzcnt {
  MAXELEM_AVX2_TARGET static unsigned Of(Register x) {
#ifdef MAXELEM_X86_64
    return static_cast<unsigned>(_tzcnt_u64(x));
#else
    return _tzcnt_u32(x);
#endif
  }
};

// The store of a chunk's edges for dense text: a byte of the mask at a time, the places of its set
// bits from kBitPlaces widened to eight offsets and stored as one vector (up to 8 past the count,
// within kEdgeRoom). Eight steps a chunk with no branch, where StoreInRounds takes one per edge,
// twice the instructions on text with an edge in every two or three bytes. A table for each byte
// of the mask (16 KiB) rather than one for all (2 KiB) saves each step an add.
static_assert(kEdgeRoom >= kGroup + 8, "the table store writes up to 8 past a group's edges");
struct ByteTable {
  MAXELEM_AVX2_TARGET static std::uint32_t* Store(std::uint64_t bits, std::uint32_t at,
                                                  std::uint32_t* out) {
    unsigned char bytes[8];
    std::memcpy(bytes, &bits, sizeof bytes);  // the mask's bytes, lowest first on x86
    const __m256i base = _mm256_set1_epi32(static_cast<int>(at));
    for (unsigned k = 0; k < 8; ++k) {
      const unsigned char b = bytes[k];
      const __m256i places = _mm256_cvtepu8_epi32(
          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kBitPlaces[k][b].data())));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_add_epi32(places, base));
      out += _mm_popcnt_u32(b);
    }
    return out;
  }
};

}  // namespace

MAXELEM_AVX2_TARGET Found Avx2(const char* p, std::size_t limit, std::uint32_t* edges) {
  const __m256i spaces = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kSpacesTwice.data()));
  const __m256i signs = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kSignsTwice.data()));
  const __m256i line_feed = _mm256_set1_epi8(bytes::kLineFeed);
  Masks masks[kGroup / 64 + 1];
  const std::size_t n = (limit + 63) / 64;
  // Line feeds are counted in the vectors, as the AVX-512 kernels do (avx512/scan_shared.h's Sum,
  // two vectors a chunk here), and those past where the words end taken off once at the end.
  static_assert(2 * kGroup / 64 < 256, "a byte lane counts a group's line feeds");
  __m256i feeds = _mm256_setzero_si256();
  const char* const text = p;
  for (std::size_t i = 0; i < n; ++i, p += 64) {
    const __m256i v[2] = {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)),
                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32))};
    std::uint32_t space[2], digit[2], sign[2];
    for (int j = 0; j < 2; ++j) {
      space[j] = MoveMask(InSet(spaces, v[j], bytes::kSpacesApart));
      digit[j] = MoveMask(InRange(v[j], bytes::kZero, 10));
      sign[j] = MoveMask(InSet(signs, v[j], bytes::kSignsApart));
      if constexpr (kBits == 32) {
        const auto h = static_cast<std::size_t>(j);
        StoreHalf(masks[i].space, h, space[j]);
        StoreHalf(masks[i].digit, h, digit[j]);
        StoreHalf(masks[i].sign, h, sign[j]);
      }
      feeds = _mm256_sub_epi8(feeds, _mm256_cmpeq_epi8(v[j], line_feed));
    }
    if constexpr (kBits == 64) {
      masks[i].space = space[0] | std::uint64_t{space[1]} << 32;
      masks[i].digit = digit[0] | std::uint64_t{digit[1]} << 32;
      masks[i].sign = sign[0] | std::uint64_t{sign[1]} << 32;
    }
  }
  masks[n].digit = 0;
  // The store by the first chunk's density, once a group, so that the branch follows the text's
  // layout rather than each chunk's count: past 8 edges, a byte at a time.
  const std::uint64_t word = ~masks[0].space;
  const bool dense = PopCount((word ^ (word << 1)) & FirstBytes(limit), true) > 8;
  const Span s = dense ? Edges<ByteTable>(masks, n, limit, edges, true)
                       : Edges<RoundsByTzcnt>(masks, n, limit, edges, true);
  // The sum of the lanes, less the line feeds from where the words end on: past the limit in
  // the last chunk, or after a bad word's first bad byte.
  const __m256i sums = _mm256_sad_epu8(feeds, _mm256_setzero_si256());
  const __m128i sum =
      _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
  auto lines = static_cast<std::size_t>(static_cast<std::uint32_t>(
      _mm_cvtsi128_si32(_mm_add_epi64(sum, _mm_unpackhi_epi64(sum, sum)))));
  for (std::size_t i = s.upto / 64; i < n; ++i) {
    const char* const c = text + 64 * i;
    const std::uint64_t past =
        MoveMask(
            _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(c)), line_feed)) |
        std::uint64_t{MoveMask(_mm256_cmpeq_epi8(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + 32)), line_feed))}
            << 32;
    lines -= PopCount(past & ~FirstBytes(64 * i < s.upto ? s.upto - 64 * i : 0), true);
  }
  return {s.edges, lines};
}

}  // namespace maxelem::scan
#endif
