// The AVX-512 kernel of 64-bit builds: a 64-byte chunk per step, every byte's classes by one
// lookup, each class's mask straight into a mask register, and each chunk's edges stored by one
// compress of their places, with no loop over bits.
#include "avx512.h"
#include "scan.h"

#if defined(MAXELEM_AVX512_NAME) && !defined(MAXELEM_MASK_REGISTERS)
#include "scan_avx512.h"

namespace maxelem::scan {
namespace {

// The classes of 64 bytes, by one byte permute of a table of them (kClassTable), and each class's
// mask by one test of its bit.
struct Classify {
  __m512i table;
  __m512i top;
  __m512i space;
  __m512i digit;
  __m512i sign;
  MAXELEM_AVX512 __m512i Of(__m512i v) const {
    return _mm512_permutexvar_epi8(_mm512_min_epu8(v, top), table);
  }
  // The classes, and the masks that the edge rule takes, of the 64 bytes at p.
  MAXELEM_AVX512 Masks operator()(const char* p, __m512i& classes) const {
    const __m512i v = _mm512_loadu_si512(p);
    classes = Of(v);
    return {Outside(_mm512_test_epi8_mask(classes, space), v, kSpacesOutside),
            _mm512_test_epi8_mask(classes, digit),
            Outside(_mm512_test_epi8_mask(classes, sign), v, kSignsOutside), 0};
  }
};

MAXELEM_AVX512 Classify Classes() {
  return {_mm512_loadu_si512(kClassTable.bytes), _mm512_set1_epi8(kLookupEnd),
          _mm512_set1_epi8(static_cast<char>(kSpaceBit)), _mm512_set1_epi8(kDigitBit),
          _mm512_set1_epi8(kSignBit)};
}

// Row j: the byte permute's indices that take quarter j of the compressed places into the low
// byte of each 32-bit lane (the others zeroed under a constant mask): one widening each 16.
struct Picks {
  alignas(64) unsigned char rows[4][64];
};
constexpr Picks kPicks = [] {
  Picks t{};
  for (unsigned j = 0; j < 4; ++j) {
    for (unsigned i = 0; i < 64; ++i) t.rows[j][i] = static_cast<unsigned char>(16 * j + i / 4);
  }
  return t;
}();

// A chunk's edges (EdgesOf) and line feeds (Sum) up to where they end. Returns false after a bad
// word's start, the edges stopped there.
struct Walk {
  std::uint32_t* out;
  __m512i feeds = _mm512_setzero_si512();              // the chunks' classes, added
  __m512i places = _mm512_loadu_si512(kPlaces.bytes);  // that the compress packs
  std::uint32_t at = 0;                                // the chunk's offset in the group
  __m512i rows[4] = {_mm512_load_si512(kPicks.rows[0]), _mm512_load_si512(kPicks.rows[1]),
                     _mm512_load_si512(kPicks.rows[2]), _mm512_load_si512(kPicks.rows[3])};
  std::uint64_t carry = 0;  // as EdgesOf takes it
  std::size_t lines = 0;    // less those of a bad word's chunk past its start, mod 2^N
  // The stores past the first are made when the count is above `more`: above 16, until a chunk's
  // count falls on the other side of 16 than the one before it's, then whatever the count, so that
  // a group whose counts lie about 16 takes no branch that goes either way at random.
  unsigned more = 16;
  unsigned above = 0;                      // 1 when the last chunk held more than 16 edges
  std::uint64_t low = 0x1111111111111111;  // the low byte of each 32-bit lane

  // The edges of `bits`, plus the chunk's offset, stored from out on: one store of 16, or three
  // (within kEdgeRoom: no chunk holds more edges than bytes), or four.
  MAXELEM_AVX512 void Store(std::uint64_t bits) {
    const __m512i packed = _mm512_maskz_compress_epi8(bits, places);
    const __m512i base = _mm512_set1_epi32(static_cast<int>(at));
    const auto count = static_cast<unsigned>(std::popcount(bits));
    const auto store = [&](std::size_t j) MAXELEM_AVX512 {
      _mm512_storeu_si512(out + 16 * j, _mm512_add_epi32(base, _mm512_maskz_permutexvar_epi8(
                                                                   low, rows[j], packed)));
    };
    store(0);
    if (count > more) {
      store(1);
      store(2);
      if (count > 48) store(3);
    }
    out += count;
    // Without a branch, which would go either way where the counts do: a change of side takes
    // `more` to 0.
    const unsigned now = count > 16 ? 1 : 0;
    more &= (now ^ above) - 1;
    above = now;
  }
  // The edges of the chunk at c, whose masks are m, once its line feeds are in `feeds`, all of
  // them: those past a bad word's start are taken off `lines`.
  MAXELEM_AVX512 bool Chunk(const char* c, const Masks& m, std::uint64_t next, std::uint64_t text) {
    const ChunkEdges e = EdgesOf(m, next, text, carry);
    if (e.bad != 0) {  // rare, as in Edges
      const std::uint64_t upto = FirstBytes(static_cast<std::size_t>(std::countr_zero(e.bad)) + 1);
      Store(e.edges & upto);
      const std::uint64_t line_feed =
          _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(c), _mm512_set1_epi8(bytes::kLineFeed));
      lines -= static_cast<std::size_t>(std::popcount(line_feed & text & ~upto));
      return false;
    }
    Store(e.edges);
    at += 64;
    return true;
  }
  MAXELEM_AVX512 std::size_t Counted() const { return lines + Sum(feeds); }
};

}  // namespace

// Each chunk is classified one step ahead of its edges, whose signs need the next chunk's first
// digit; the last chunk, with no chunk after it and its text up to the limit, is done on its own.
MAXELEM_AVX512 Found MAXELEM_AVX512_NAME(const char* p, std::size_t limit, std::uint32_t* edges) {
  const Classify classify = Classes();
  const std::size_t n = (limit + 63) / 64;
  Walk walk{edges};
  MAXELEM_HOLD(walk.low, "k");
  __m512i classes;
  Masks m = classify(p, classes);
  const auto done = [&] {
    return Found{static_cast<std::size_t>(walk.out - edges), walk.Counted()};
  };
  // The classes are added before the next chunk's take their register.
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const char* const c = p + 64 * i;
    walk.feeds = _mm512_add_epi8(walk.feeds, classes);
    const Masks next = classify(c + 64, classes);
    if (!walk.Chunk(c, m, next.digit, ~std::uint64_t{0})) return done();
    m = next;
  }
  const std::uint64_t text = FirstBytes(limit - 64 * (n - 1));
  walk.feeds = _mm512_mask_add_epi8(walk.feeds, text, walk.feeds, classes);
  walk.Chunk(p + 64 * (n - 1), m, 0, text);
  return done();
}

}  // namespace maxelem::scan
#endif
