// The AVX-512 kernel of 64-bit builds: a 64-byte chunk per compare, each class's mask straight
// into a mask register, and each chunk's edges stored by one compress of their places, with no
// loop over bits.
#include "avx512.h"
#include "scan.h"

#if defined(MAXELEM_AVX512_NAME) && !defined(MAXELEM_MASK_REGISTERS)
#include "scan_avx512.h"

namespace maxelem::scan {
namespace {

// The compress's count of edges, and each quarter of the places widened to 32 bits by one byte
// permute, which takes its quarter and zeroes the bytes above the low one under a constant mask.
struct CompressOps {
  MAXELEM_AVX512 static unsigned PopCount(std::uint64_t bits) {
    return static_cast<unsigned>(std::popcount(bits));
  }
  MAXELEM_AVX512 static __m512i Quarter(__m512i places, std::size_t j) {
    const __m512i pick = _mm512_add_epi32(_mm512_loadu_si512(kPlaces.lanes),
                                          _mm512_set1_epi32(static_cast<int>(16 * j)));
    return _mm512_maskz_permutexvar_epi8(0x1111111111111111, pick, places);
  }
};

// A chunk's edges (EdgesOf) and line feeds (counted as Sum says) up to where they end. Returns
// false after a bad word's start, the edges stopped there.
struct Walk {
  std::uint32_t* out;
  __m512i feeds;
  std::uint64_t carry = 0;  // as EdgesOf takes it
  std::size_t lines = 0;    // those of a bad word's chunk
  bool dense = false;       // the chunks' edges are stored three at a time (Compress)
  MAXELEM_AVX512 bool Chunk(const Masks& m, std::uint64_t next, std::uint64_t text,
                            std::uint32_t at) {
    const ChunkEdges c = EdgesOf(m, next, text, carry);
    if (c.bad != 0) {  // rare, as in Edges
      const std::uint64_t upto = FirstBytes(static_cast<std::size_t>(std::countr_zero(c.bad)) + 1);
      out = Compress<CompressOps>(c.edges & upto, at, out);
      lines += static_cast<std::size_t>(std::popcount(m.line_feed & upto));
      return false;
    }
    out = Compress<CompressOps>(c.edges, at, out, dense);
    feeds = _mm512_mask_sub_epi8(feeds, m.line_feed & text, feeds, _mm512_set1_epi8(-1));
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
  Walk walk{edges, _mm512_setzero_si512()};
  Masks m = classify(p);
  // Chunk i of the group, with the next one's digits; false after a bad word.
  const auto step = [&](std::size_t i) MAXELEM_AVX512 {
    const Masks next = classify(p + 64 * (i + 1));
    if (!walk.Chunk(m, next.digit, ~std::uint64_t{0}, static_cast<std::uint32_t>(64 * i))) {
      return false;
    }
    m = next;
    return true;
  };
  // The first chunk stores three sets of edges whatever its count; the rest of the group as it
  // did: more than 12 edges (words of 10 bytes or fewer, with their whitespace) is taken for a
  // group of chunks that hold about 16 or more.
  if (n > 1) {
    walk.dense = true;
    if (!step(0)) return {static_cast<std::size_t>(walk.out - edges), walk.Counted()};
    walk.dense = walk.out - edges > 12;
  }
  for (std::size_t i = 1; i + 1 < n; ++i) {
    if (!step(i)) return {static_cast<std::size_t>(walk.out - edges), walk.Counted()};
  }
  walk.Chunk(m, 0, FirstBytes(limit - 64 * (n - 1)), static_cast<std::uint32_t>(64 * (n - 1)));
  return {static_cast<std::size_t>(walk.out - edges), walk.Counted()};
}

}  // namespace maxelem::scan
#endif
