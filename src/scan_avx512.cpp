// The AVX-512 kernel: a 64-byte chunk per compare, each class's mask straight into a mask
// register, and each chunk's edges stored by one compress of their places, with no loop over
// bits. Compiled for AVX-512 F, BW, VL, VBMI and VBMI2 whatever the build's target, and called
// only when the processor and the system support them. Test and fuzz builds compile it a second
// time against SIMDe's portable intrinsics (MAXELEM_SIMDE), as the emulated kernel, which runs on
// any processor.
#include "avx512.h"
#include "scan.h"

#ifdef MAXELEM_AVX512_NAME
#include <bit>  // std::countr_zero, std::popcount

#define MAXELEM_EDGES_TARGET MAXELEM_AVX512
#include "scan_edges.h"  // Masks, Below and EdgesOf; its Put is the scalar kernels' store

// 32-bit processors keep each chunk's masks in the mask registers; see Walk. Test and fuzz builds
// for 64-bit processors also compile that shape, emulated (MAXELEM_MASK_REGISTERS set by CMake).
#if !defined(MAXELEM_MASK_REGISTERS) && (defined(__i386__) || defined(_M_IX86))
#define MAXELEM_MASK_REGISTERS 1
#endif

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

// The classes of 64 bytes, for both shapes of the kernel. Whitespace by one lookup on the low four
// bits, as in the AVX2 kernel: the entry is the whitespace byte with those low bits, or 0 where
// there is none, and a byte is whitespace when its entry is itself; bytes of 0x80 or more look up
// 0. Signs the same way, rather than a compare with each sign and their union: '+' and '-' at
// their low bits, and at 0 a byte whose low bits are not 0, so that no byte matches an entry but a
// sign its own.
struct Classify {
  __m512i spaces;
  __m512i signs;
  __m512i zero;
  __m512i nine;
  __m512i nl;
  MAXELEM_AVX512 std::uint64_t Spaces(__m512i v) const {
    return _mm512_cmpeq_epi8_mask(_mm512_shuffle_epi8(spaces, v), v);
  }
  MAXELEM_AVX512 std::uint64_t Digits(__m512i v) const {
    return _mm512_mask_cmple_epu8_mask(_mm512_cmpge_epu8_mask(v, zero), v, nine);
  }
  MAXELEM_AVX512 std::uint64_t Signs(__m512i v) const {
    return _mm512_cmpeq_epi8_mask(_mm512_shuffle_epi8(signs, v), v);
  }
  // All four classes of the 64 bytes at p, for the 64-bit shape's edge rule.
  MAXELEM_AVX512 Masks operator()(const char* p) const {
    const __m512i v = _mm512_loadu_si512(p);
    return {Spaces(v), _mm512_cmpge_epu8_mask(v, zero) & _mm512_cmple_epu8_mask(v, nine), Signs(v),
            _mm512_cmpeq_epi8_mask(v, nl)};
  }
};

MAXELEM_AVX512 Classify Classes() {
  return {_mm512_broadcast_i32x4(
              _mm_setr_epi8(' ', 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', '\v', '\f', '\r', 0, 0)),
          _mm512_broadcast_i32x4(_mm_setr_epi8(1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '+', 0, '-', 0, 0)),
          _mm512_set1_epi8('0'), _mm512_set1_epi8('9'), _mm512_set1_epi8('\n')};
}

#ifdef MAXELEM_MASK_REGISTERS
// For the 32-bit build's store: row j, a permute's indices into the places and a zero vector,
// takes quarter j of the places into the low bytes of 32-bit lanes and a zero into the others.
// (Row 0 is not used: the first quarter is widened by one vpmovzxbd.)
struct Widen {
  alignas(64) unsigned char rows[4][64];
};
constexpr Widen kWiden = [] {
  Widen t{};
  for (unsigned j = 0; j < 4; ++j) {
    for (unsigned i = 0; i < 64; ++i) {
      t.rows[j][i] = static_cast<unsigned char>(i % 4 == 0 ? 16 * j + i / 4 : 64);
    }
  }
  return t;
}();

// The number of bits set in a mask: each half moved to a general register on its own, by a shift
// (of 0 for the low one, which GCC otherwise takes through memory).
MAXELEM_AVX512 unsigned Ones(std::uint64_t k) {
  return static_cast<unsigned>(
      std::popcount(_cvtmask32_u32(static_cast<std::uint32_t>(_kshiftri_mask64(k, 0)))) +
      std::popcount(_cvtmask32_u32(static_cast<std::uint32_t>(_kshiftri_mask64(k, 32)))));
}

// A mask of 64 bits from general registers into a mask register: its halves, joined there.
MAXELEM_AVX512 std::uint64_t InMask(std::uint64_t x) {
  return _kunpackd_mask64(_cvtu32_mask32(static_cast<std::uint32_t>(x >> 32)),
                          _cvtu32_mask32(static_cast<std::uint32_t>(x)));
}

constexpr std::uint64_t kTop64 = std::uint64_t{1} << 63;
#endif

// The sum of a vector's byte lanes, each line feeds that the kernel counted in it (a group gives a
// lane at most kGroup / 64).
MAXELEM_AVX512 std::size_t Sum(__m512i feeds) {
  static_assert(kGroup / 64 < 256, "a byte lane counts a group's line feeds");
  const __m512i s = _mm512_sad_epu8(feeds, _mm512_setzero_si512());
  const __m256i h = _mm256_add_epi64(_mm512_castsi512_si256(s), _mm512_extracti64x4_epi64(s, 1));
  const __m128i g = _mm_add_epi64(_mm256_castsi256_si128(h), _mm256_extracti128_si256(h, 1));
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_add_epi64(g, _mm_unpackhi_epi64(g, g))));
}

// Stores the offsets of the set bits of `bits`, plus `at`, from out on; returns the end of them.
// The compress packs the places of the bits into the low bytes of a vector; each 16 of them are
// widened to 32-bit offsets and stored as one vector: one store, or three when there are more
// than 16, rather than a branch at each 16, which mispredicts where chunks hold about 32. Those
// past the count are of no edge, and the next chunk writes over them; they stay in the edges' room,
// since no chunk has more edges than bytes.
MAXELEM_AVX512 std::uint32_t* Compress(std::uint64_t bits, std::uint32_t at, std::uint32_t* out) {
  const __m512i places = _mm512_maskz_compress_epi8(bits, _mm512_loadu_si512(kPlaces.bytes));
  const __m512i base = _mm512_set1_epi32(static_cast<int>(at));
#ifdef MAXELEM_MASK_REGISTERS
  const unsigned count = Ones(bits);
#else
  const auto count = static_cast<unsigned>(std::popcount(bits));
#endif
  // Each quarter of the places, widened to 32 bits: on 64-bit processors by one byte permute
  // each, which takes its quarter and zeroes the bytes above the low one under a constant mask.
  // 32-bit processors build that mask in memory from two halves, which waits for both: there the
  // quarters after the first take a permute of two vectors, the places and zeros, with no mask.
  const auto store = [&](std::size_t j) MAXELEM_AVX512 {
#ifdef MAXELEM_MASK_REGISTERS
    const __m512i offsets =
        j == 0 ? _mm512_cvtepu8_epi32(_mm512_castsi512_si128(places))
               : _mm512_permutex2var_epi8(places, _mm512_load_si512(kWiden.rows[j]),
                                          _mm512_setzero_si512());
#else
    const __m512i pick = _mm512_add_epi32(_mm512_loadu_si512(kPlaces.lanes),
                                          _mm512_set1_epi32(static_cast<int>(16 * j)));
    const __m512i offsets = _mm512_maskz_permutexvar_epi8(0x1111111111111111, pick, places);
#endif
    _mm512_storeu_si512(out + 16 * j, _mm512_add_epi32(offsets, base));
  };
  store(0);
  if (count > 16) {
    store(1);
    store(2);
    if (count > 48) store(3);
  }
  return out + count;
}

#ifdef MAXELEM_MASK_REGISTERS
// On 32-bit processors a 64-bit mask takes two general registers, and GCC moves such masks
// between the mask registers, the vector registers and the general ones through memory, each
// store and load waiting for the last. So there a chunk's masks stay in the mask registers, which
// hold 64 bits whatever the processor's mode, and the rule of EdgesOf takes no shift with a carry
// from the chunk before: the whitespace before each byte is that of the 64 bytes from one before
// the chunk, by a second load and compare, and a sign starts a word where whitespace is before it
// and a digit after it. Only the counts of bits go to general registers.

// The chunks' edges and line feeds, a chunk at a time. Line feeds are counted in a vector, each
// byte lane adding one for each of its chunks' line feeds (a group gives a lane at most
// kGroup / 64), under the mask of the compare that found them.
struct Walk {
  std::uint32_t* out;
  __m512i feeds;
  std::size_t lines = 0;  // those of a bad word's chunk

  // The edges of the chunk at c, the group's first when kFirst (whitespace before it), its last
  // when kLast (its text is `text`, and nothing after its 64 bytes is read). Returns false after
  // a bad word's start, the edges stopped there. A sign at the chunk's last byte has the next
  // chunk's first byte after it: the chunk is taken as if no digit followed, and the rare chunk
  // that then looks bad looks at that byte, rather than each chunk at the next one's digits.
  template <bool kFirst, bool kLast>
  MAXELEM_AVX512 bool Chunk(const Classify& k, const char* c, std::uint64_t text,
                            std::uint32_t at) {
    const __m512i v = _mm512_loadu_si512(c);
    const std::uint64_t space = k.Spaces(v);
    const std::uint64_t before =
        kFirst ? _kor_mask64(_kshiftli_mask64(space, 1), 1) : k.Spaces(_mm512_loadu_si512(c - 1));
    const std::uint64_t digit = k.Digits(v);
    const std::uint64_t sign = _kand_mask64(k.Signs(v), before);  // those after whitespace
    const std::uint64_t lead = _kand_mask64(sign, _kshiftri_mask64(digit, 1));
    // Every byte of text is whitespace, a digit or a sign that starts a word, else it is bad.
    std::uint64_t fine = _kor_mask64(_kor_mask64(space, digit), lead);
    std::uint64_t edges = _kxor_mask64(space, before);
    const std::uint64_t lf = _mm512_cmpeq_epi8_mask(v, k.nl);
    if constexpr (kLast) {
      fine = _kor_mask64(fine, _knot_mask64(text));
      edges = _kand_mask64(edges, text);
    }
    if (_kortestc_mask64_u8(fine, fine) == 0) {
      // A sign at the last byte, after whitespace, starts a word if a digit follows.
      if (!kLast && static_cast<unsigned char>(c[64] - '0') < 10) {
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
        const std::uint64_t upto = InMask(Below(b + 1));
        out = Compress(_kand_mask64(edges, upto), at, out);
        lines += Ones(_kand_mask64(lf, upto));
        return false;
      }
    }
    out = Compress(edges, at, out);
    feeds = _mm512_mask_sub_epi8(feeds, kLast ? _kand_mask64(lf, text) : lf, feeds,
                                 _mm512_set1_epi8(-1));
    return true;
  }
  // The line feeds counted: the lanes' sum, and those of a bad word's chunk.
  MAXELEM_AVX512 std::size_t Lines() const { return lines + Sum(feeds); }
};

}  // namespace

// The group's first chunk and its last (its text up to the limit, and maybe the first too) each
// on their own.
MAXELEM_AVX512 Found MAXELEM_AVX512_NAME(const char* p, std::size_t limit, std::uint32_t* edges) {
  const Classify classify = Classes();
  const std::size_t n = (limit + 63) / 64;
  const std::uint64_t text = InMask(Below(limit - 64 * (n - 1)));
  Walk walk{edges, _mm512_setzero_si512()};
  const auto done = [&] { return Found{static_cast<std::size_t>(walk.out - edges), walk.Lines()}; };
  if (n == 1) {
    walk.Chunk<true, true>(classify, p, text, 0);
    return done();
  }
  if (!walk.Chunk<true, false>(classify, p, 0, 0)) return done();
  for (std::size_t i = 1; i + 1 < n; ++i) {
    if (!walk.Chunk<false, false>(classify, p + 64 * i, 0, static_cast<std::uint32_t>(64 * i))) {
      return done();
    }
  }
  walk.Chunk<false, true>(classify, p + 64 * (n - 1), text,
                          static_cast<std::uint32_t>(64 * (n - 1)));
  return done();
}
#else
// A chunk's edges, as in the other kernels (EdgesOf), and its line feeds up to where they end.
// `next`: the next chunk's digits; `text`: the chunk's bytes of text. Returns false after a bad
// word's start, the edges stopped there. Line feeds are counted in a vector, each byte lane
// adding one for each of its chunks' line feeds (a group gives a lane at most kGroup / 64),
// under the mask of the compare that found them: one masked subtract a chunk, rather than the
// mask's move out of its register, a popcount and an add.
struct Walk {
  std::uint32_t* out;
  __m512i feeds;
  std::uint64_t carry = 0;  // the byte before the chunk is in a word
  std::size_t lines = 0;    // those of a bad word's chunk
  MAXELEM_AVX512 bool Chunk(const Masks& m, std::uint64_t next, std::uint64_t text,
                            std::uint32_t at) {
    const ChunkEdges c = EdgesOf(m, next, text, carry);
    if (c.bad != 0) {  // rare: the edges stop after the start of the bad word
      const std::uint64_t upto = Below(static_cast<std::size_t>(std::countr_zero(c.bad)) + 1);
      out = Compress(c.edges & upto, at, out);
      lines += static_cast<std::size_t>(std::popcount(m.lf & upto));
      return false;
    }
    out = Compress(c.edges, at, out);
    feeds = _mm512_mask_sub_epi8(feeds, m.lf & text, feeds, _mm512_set1_epi8(-1));
    return true;
  }
  // The line feeds counted: the lanes' sum, and those of a bad word's chunk.
  MAXELEM_AVX512 std::size_t Lines() const { return lines + Sum(feeds); }
};

}  // namespace

// Each chunk is classified one step ahead of its edges, whose signs need the next chunk's first
// digit; the last chunk, with no chunk after it and its text up to the limit, is done on its own.
MAXELEM_AVX512 Found MAXELEM_AVX512_NAME(const char* p, std::size_t limit, std::uint32_t* edges) {
  const Classify classify = Classes();
  const std::size_t n = (limit + 63) / 64;
  Walk walk{edges, _mm512_setzero_si512()};
  Masks m = classify(p);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const Masks next = classify(p + 64 * (i + 1));
    if (!walk.Chunk(m, next.digit, ~std::uint64_t{0}, static_cast<std::uint32_t>(64 * i))) {
      return {static_cast<std::size_t>(walk.out - edges), walk.Lines()};
    }
    m = next;
  }
  walk.Chunk(m, 0, Below(limit - 64 * (n - 1)), static_cast<std::uint32_t>(64 * (n - 1)));
  return {static_cast<std::size_t>(walk.out - edges), walk.Lines()};
}

#endif

}  // namespace maxelem::scan
#endif
