// The AVX-512 kernel of 64-bit builds: a 64-byte chunk per step, every byte's classes by one
// lookup, each class's mask straight into a mask register, and each chunk's edges stored by one
// compress of their places, with no loop over bits.
#include "scan.h"

#include "avx512/target.h"

#if defined(MAXELEM_AVX512_NAME) && !defined(MAXELEM_MASK_REGISTERS)
#include "avx512/scan_shared.h"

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
  MAXELEM_AVX512_TARGET __m512i Of(__m512i v) const {
    return _mm512_permutexvar_epi8(_mm512_min_epu8(v, top), table);
  }
  // The classes, and the masks that the edge rule takes, of the 64 bytes at p.
  MAXELEM_AVX512_TARGET Masks operator()(const char* p, __m512i& classes) const {
    const __m512i v = _mm512_loadu_si512(p);
    classes = Of(v);
    return {Outside(_mm512_test_epi8_mask(classes, space), v, kSpacesOutside),
            _mm512_test_epi8_mask(classes, digit),
            Outside(_mm512_test_epi8_mask(classes, sign), v, kSignsOutside), 0};
  }
};

MAXELEM_AVX512_TARGET Classify Classes() {
  return {_mm512_loadu_si512(kClassTable.bytes), _mm512_set1_epi8(kLookupEnd),
          _mm512_set1_epi8(static_cast<std::int8_t>(kSpaceBit)), _mm512_set1_epi8(kDigitBit),
          _mm512_set1_epi8(kSignBit)};
}

// The compress's count of edges, and each quarter of the places widened to 32 bits by one byte
// permute, which takes its quarter and zeroes the bytes above the low one under a constant mask.
struct CompressOps {
  MAXELEM_AVX512_TARGET static unsigned PopCount(std::uint64_t bits) {
    return static_cast<unsigned>(std::popcount(bits));
  }
  MAXELEM_AVX512_TARGET static __m512i Quarter(__m512i places, std::size_t j) {
    const __m512i pick = _mm512_add_epi32(_mm512_loadu_si512(kPlaces.lanes),
                                          _mm512_set1_epi32(static_cast<int>(16 * j)));
    return _mm512_maskz_permutexvar_epi8(0x1111111111111111, pick, places);
  }
};

// A chunk's edges (EdgesOf) and line feeds (Sum) up to where they end. Returns false after a bad
// word's start, the edges stopped there.
struct Walk {
  Compress<CompressOps> store;
  __m512i places = _mm512_loadu_si512(kPlaces.bytes);
  __m512i base = _mm512_set1_epi32(-64);   // the chunk's offset in each 32-bit lane, less 64
  __m512i feeds = _mm512_setzero_si512();  // the chunks' classes, added
  std::uint64_t carry = 0;                 // as EdgesOf takes it
  std::size_t lines = 0;  // less those of a bad word's chunk past its start, mod 2^N

  // The edges of the chunk at c, whose masks are m, once its line feeds are in `feeds`, all of
  // them: those past a bad word's start are taken off `lines`.
  MAXELEM_AVX512_TARGET bool Chunk(const char* c, const Masks& m, std::uint64_t next,
                                   std::uint64_t text) {
    base = _mm512_add_epi32(base, _mm512_set1_epi32(64));
    const ChunkEdges e = EdgesOf(m, next, text, carry);
    if (e.bad != 0) {  // as in Edges
      const std::uint64_t upto = FirstBytes(static_cast<std::size_t>(std::countr_zero(e.bad)) + 1);
      store(e.edges & upto, places, base);
      const std::uint64_t line_feed =
          _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(c), _mm512_set1_epi8(bytes::kLineFeed));
      lines -= static_cast<std::size_t>(std::popcount(line_feed & text & ~upto));
      return false;
    }
    store(e.edges, places, base);
    return true;
  }
  MAXELEM_AVX512_TARGET std::size_t Counted() const { return lines + Sum(feeds); }
};

}  // namespace

// Each chunk is classified one step ahead of its edges, whose signs need the next chunk's first
// digit; the last chunk, with no chunk after it and its text up to the limit, is done on its own.
MAXELEM_AVX512_TARGET Found MAXELEM_AVX512_NAME(const char* p, std::size_t limit,
                                                std::uint32_t* edges) {
  const Classify classify = Classes();
  const std::size_t n = (limit + 63) / 64;
  Walk walk{{edges}};
  __m512i classes;
  Masks m = classify(p, classes);
  const auto done = [&] {
    return Found{static_cast<std::size_t>(walk.store.out - edges), walk.Counted()};
  };
  // The classes are added before the next chunk's take their register.
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const char* const c = p + 64 * i;
    walk.feeds = _mm512_add_epi8(walk.feeds, classes);
    const Masks next = classify(c + 64, classes);
    if (!walk.Chunk(c, m, next.digit, ~std::uint64_t{0})) {
      return done();
    }
    m = next;
  }
  const std::uint64_t text = FirstBytes(limit - 64 * (n - 1));
  walk.feeds = _mm512_mask_add_epi8(walk.feeds, text, walk.feeds, classes);
  walk.Chunk(p + 64 * (n - 1), m, 0, text);
  return done();
}

}  // namespace maxelem::scan
#endif
