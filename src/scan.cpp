// The portable kernel (eight bytes at a time in a 64-bit word), and the table of implementations
// with the run-time choice of one from what the processor supports.
#include "scan.h"

#include <iterator>  // std::size

#include "load.h"
#include "scan_edges.h"
#include "x86/features.h"

namespace maxelem::scan {
namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kHigh = 0x8080808080808080;

// For each byte of w below 0x80, its top bit set when the byte lies in [lo, lo + n). The low seven
// bits are added to without carrying into the next byte.
std::uint64_t InRange(std::uint64_t w, unsigned lo, unsigned n) {
  const unsigned hi = lo + n - 1;
  const std::uint64_t low = w & ~kHigh;
  const std::uint64_t ge = low + kOnes * (0x80 - lo);
  const std::uint64_t gt = low + kOnes * (0x7F - hi);
  return ge & ~gt & ~w & kHigh;
}

// For each byte of w below 0x80, its top bit set when the byte is in one of the runs.
template <std::size_t N>
std::uint64_t InRuns(std::uint64_t w, const bytes::Runs<N>& r) {
  std::uint64_t m = 0;
  for (std::size_t i = 0; i < r.count; ++i) {
    m |= InRange(w, static_cast<unsigned>(r.run[i].lo), static_cast<unsigned>(r.run[i].n));
  }
  return m;
}

// The top bits of w's eight bytes as an 8-bit mask, byte i in bit i: one multiply gathers them
// into the top byte, where no two partial products meet.
std::uint64_t Gather(std::uint64_t x) { return (((x >> 7) & kOnes) * 0x0102040810204080) >> 56; }

}  // namespace

// Eight bytes at a time in a 64-bit word, for processors without a kernel of their own.
Found Portable(const char* p, std::size_t limit, std::uint32_t* edges) {
  Masks masks[kGroup / 64 + 1];
  const std::size_t n = (limit + 63) / 64;
  for (std::size_t i = 0; i < n; ++i, p += 64) {
    Masks m{0, 0, 0, 0};
    for (std::size_t j = 0; j < 8; ++j) {
      const std::uint64_t w = Load8(p + 8 * j);
      m.space |= Gather(InRuns(w, bytes::kSpaceRuns)) << (8 * j);
      m.digit |= Gather(InRange(w, bytes::kZero, 10)) << (8 * j);
      m.sign |= Gather(InRuns(w, bytes::kSignRuns)) << (8 * j);
      m.line_feed |= Gather(InRange(w, bytes::kLineFeed, 1)) << (8 * j);
    }
    masks[i] = m;
  }
  masks[n].digit = 0;
  const Span s = Edges<RoundsByCountrZero>(masks, n, limit, edges, false);
  return {s.edges, LinesBelow(masks, s.upto, false)};
}

namespace {

// The implementations, fastest last among the native ones. Adding one is a row here and its files.
constexpr Row kImplementations[] = {
    {{"portable", Portable, convert::Portable, utf16::Portable}, 0, false},
#ifdef MAXELEM_X86
    {{"sse2", Sse2, convert::Portable, utf16::Portable}, isa::Of(MAXELEM_SSE2_FEATURES), false},
    {{"avx2", Avx2, convert::Avx2, utf16::Avx2}, isa::Of(MAXELEM_AVX2_FEATURES), false},
#ifndef MAXELEM_NO_AVX512
    {{"avx512", Avx512, convert::Avx512, utf16::Avx512}, isa::Of(MAXELEM_AVX512_FEATURES), false},
#endif
#endif
#ifdef MAXELEM_EMULATED_KERNEL
    {{"avx512-emulated", Avx512Emulated, convert::Avx512Emulated, utf16::Avx512Emulated}, 0, true},
#endif
#ifdef MAXELEM_EMULATED_KERNEL32
    {{"avx512-32-emulated", Avx512Emulated32, convert::Avx512Emulated, utf16::Avx512Emulated},
     0,
     true},
#endif
};

struct List {
  Implementation all[std::size(kImplementations)];
  std::size_t n = 0;
  std::size_t native = 0;  // the implementations before the emulated ones
};

const List& Usable() {
  static const List list = [] {
    List l;
    for (const Row& r : kImplementations) {
      if (!isa::Supported(r.needs)) continue;
      l.all[l.n++] = r.implementation;
      if (!r.emulated) l.native = l.n;
    }
    return l;
  }();
  return list;
}

Implementation& Chosen() {
  static Implementation i = Usable().all[Usable().native - 1];
  return i;
}

}  // namespace

std::span<const Row> Built() { return kImplementations; }
std::span<const Implementation> Available() { return {Usable().all, Usable().n}; }
const Implementation& Active() { return Chosen(); }
void Use(const Implementation& i) { Chosen() = i; }

}  // namespace maxelem::scan
