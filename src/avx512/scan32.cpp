// The AVX-512 kernel of 32-bit builds, as avx512/scan.cpp's but with a chunk's masks kept in the
// mask registers: there a 64-bit mask takes two general registers, and GCC moves such masks
// through memory, each store and load waiting for the last. So the edge rule takes no shift with
// a carry: the whitespace before each byte is that of the 64 bytes from one before the chunk, by
// a second load and lookup. Only the counts of bits go to general registers.
#include "avx512/target.h"
#include "scan.h"

#if defined(MAXELEM_AVX512_NAME) && defined(MAXELEM_MASK_REGISTERS)
#include <cstring>  // std::memcpy

#include "avx512/scan_shared.h"

namespace maxelem::scan {
namespace {

// Row j - 1, a permute's indices into the places and a zero vector, takes quarter j of the places
// (1 to 3) into the low bytes of 32-bit lanes and a zero into the others; the first quarter is
// widened by one vpmovzxbd.
struct Widen {
  alignas(64) unsigned char rows[3][64];
};
constexpr Widen kWiden = [] {
  Widen t{};
  for (unsigned j = 1; j < 4; ++j) {
    for (unsigned i = 0; i < 64; ++i) {
      t.rows[j - 1][i] = static_cast<unsigned char>(i % 4 == 0 ? 16 * j + i / 4 : 64);
    }
  }
  return t;
}();

// The compress's count of edges: the mask stored once and its halves counted from memory, one
// mask operation where moving each half out took a shift and a move (GCC otherwise takes the
// mask through memory and back to a general register pair); each quarter of the places widened
// by one vpmovzxbd or a permute of the places and zeros, with no mask, which would be built in
// memory.
struct CompressOps {
  MAXELEM_AVX512_TARGET static unsigned PopCount(std::uint64_t k) {
    std::uint64_t m;
    _store_mask64(&m, k);
    std::uint32_t halves[2];
    std::memcpy(halves, &m, sizeof halves);
    return static_cast<unsigned>(std::popcount(halves[0]) + std::popcount(halves[1]));
  }
  MAXELEM_AVX512_TARGET static __m512i Quarter(__m512i places, std::size_t j) {
    return j == 0 ? _mm512_cvtepu8_epi32(_mm512_castsi512_si128(places))
                  : _mm512_permutex2var_epi8(places, _mm512_load_si512(kWiden.rows[j - 1]),
                                             _mm512_setzero_si512());
  }
};

// A mask of 64 bits from general registers into a mask register: its halves, joined there.
MAXELEM_AVX512_TARGET std::uint64_t InMask(std::uint64_t x) {
  return _kunpackd_mask64(_cvtu32_mask32(static_cast<std::uint32_t>(x >> 32)),
                          _cvtu32_mask32(static_cast<std::uint32_t>(x)));
}

constexpr std::uint64_t kTop64 = std::uint64_t{1} << 63;

// The classes of 64 bytes by one byte permute of kClassTable, as in avx512/scan.cpp, with three
// vectors held: the table, the clamp (kLookupEnd, which is the digits' bit too) and the signs'
// bit. Whitespace is the classes' top bit, moved into a mask with no constant.
static_assert(static_cast<unsigned char>(kDigitBit) == kLookupEnd && kSpaceBit == 0x80);
struct Lookup {
  __m512i table;
  __m512i top;
  __m512i sign;
  MAXELEM_AVX512_TARGET __m512i Of(__m512i v) const {
    return _mm512_permutexvar_epi8(_mm512_min_epu8(v, top), table);
  }
  MAXELEM_AVX512_TARGET std::uint64_t Spaces(__m512i classes, __m512i v) const {
    return Outside(_mm512_movepi8_mask(classes), v, kSpacesOutside);
  }
  MAXELEM_AVX512_TARGET std::uint64_t Digits(__m512i classes) const {
    return _mm512_test_epi8_mask(classes, top);
  }
  MAXELEM_AVX512_TARGET std::uint64_t Signs(__m512i classes, __m512i v) const {
    return Outside(_mm512_test_epi8_mask(classes, sign), v, kSignsOutside);
  }
};

// The chunks' edges and line feeds (Sum), a chunk at a time.
struct Walk {
  Compress<CompressOps> store;
  __m512i feeds;          // the chunks' classes, added
  std::size_t lines = 0;  // those of a bad word's chunk

  // The edges of the chunk at c, the group's first when kFirst (whitespace before it), its last
  // when kLast (its text is `text`). Returns false after a bad word's start. A sign at the last
  // byte is taken as if no digit followed, and only a chunk that then looks bad looks at the next
  // chunk's first byte.
  template <bool kFirst, bool kLast>
  MAXELEM_AVX512_TARGET bool Chunk(const Lookup& k, const char* c, std::uint64_t text,
                                   std::uint32_t at) {
    const __m512i v = _mm512_loadu_si512(c);
    const __m512i classes = k.Of(v);
    const std::uint64_t space = k.Spaces(classes, v);
    std::uint64_t before;
    if constexpr (kFirst) {
      before = _kor_mask64(_kshiftli_mask64(space, 1), 1);
    } else {
      const __m512i w = _mm512_loadu_si512(c - 1);
      before = k.Spaces(k.Of(w), w);
    }
    const std::uint64_t digit = k.Digits(classes);
    const std::uint64_t sign = _kand_mask64(k.Signs(classes, v), before);  // those after whitespace
    const std::uint64_t lead = _kand_mask64(sign, _kshiftri_mask64(digit, 1));
    // Every byte of text is whitespace, a digit or a sign that starts a word, else it is bad.
    std::uint64_t fine = _kor_mask64(_kor_mask64(space, digit), lead);
    std::uint64_t edges = _kxor_mask64(space, before);
    if constexpr (kLast) {
      fine = _kor_mask64(fine, _knot_mask64(text));
      edges = _kand_mask64(edges, text);
    }
    if (_kortestc_mask64_u8(fine, fine) == 0) {
      // A sign at the last byte, after whitespace, starts a word if a digit follows.
      if (!kLast && bytes::IsDigit(c[64])) {
        fine = _kor_mask64(fine, _kand_mask64(sign, InMask(kTop64)));
      }
      // Rare: the edges stop after the bad word's start.
      if (_kortestc_mask64_u8(fine, fine) == 0) {
        const std::uint64_t bad = _knot_mask64(fine);
        const std::uint32_t low =
            _cvtmask32_u32(static_cast<std::uint32_t>(_kshiftri_mask64(bad, 0)));
        const std::uint32_t high =
            _cvtmask32_u32(static_cast<std::uint32_t>(_kshiftri_mask64(bad, 32)));
        const auto b = low != 0 ? static_cast<unsigned>(std::countr_zero(low))
                                : 32 + static_cast<unsigned>(std::countr_zero(high));
        const std::uint64_t upto = InMask(FirstBytes(b + 1));
        store(_kand_mask64(edges, upto), _mm512_loadu_si512(kPlaces.bytes),
              _mm512_set1_epi32(static_cast<int>(at)));
        const std::uint64_t line_feed =
            _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(bytes::kLineFeed));
        lines += CompressOps::PopCount(_kand_mask64(line_feed, upto));
        return false;
      }
    }
    store(edges, _mm512_loadu_si512(kPlaces.bytes), _mm512_set1_epi32(static_cast<int>(at)));
    feeds =
        kLast ? _mm512_mask_add_epi8(feeds, text, feeds, classes) : _mm512_add_epi8(feeds, classes);
    return true;
  }
  MAXELEM_AVX512_TARGET std::size_t Counted() const { return lines + Sum(feeds); }
};

}  // namespace

// The group's first chunk and its last (maybe the same) each on their own.
MAXELEM_AVX512_TARGET Found MAXELEM_AVX512_NAME(const char* p, std::size_t limit,
                                                std::uint32_t* edges) {
  const Lookup lookup{_mm512_loadu_si512(kClassTable.bytes), _mm512_set1_epi8(kLookupEnd),
                      _mm512_set1_epi8(kSignBit)};
  const std::size_t n = (limit + 63) / 64;
  const std::uint64_t text = InMask(FirstBytes(limit - 64 * (n - 1)));
  Walk walk{{edges}, _mm512_setzero_si512()};
  const auto done = [&] {
    return Found{static_cast<std::size_t>(walk.store.out - edges), walk.Counted()};
  };
  if (n == 1) {
    walk.Chunk<true, true>(lookup, p, text, 0);
    return done();
  }
  if (!walk.Chunk<true, false>(lookup, p, 0, 0)) return done();
  for (std::size_t i = 1; i + 1 < n; ++i) {
    if (!walk.Chunk<false, false>(lookup, p + 64 * i, 0, static_cast<std::uint32_t>(64 * i))) {
      return done();
    }
  }
  walk.Chunk<false, true>(lookup, p + 64 * (n - 1), text, static_cast<std::uint32_t>(64 * (n - 1)));
  return done();
}

}  // namespace maxelem::scan
#endif
