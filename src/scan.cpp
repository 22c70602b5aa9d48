// The portable kernel (eight bytes at a time in a 64-bit word), and the run-time choice of the
// kernel from what the processor supports.
#include "scan.h"

#include "load.h"
#include "scan_edges.h"

#if defined(MAXELEM_X86) && defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>  // __cpuid, __cpuidex, _xgetbv
#endif

namespace maxelem::scan {
namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kHigh = 0x8080808080808080;

// For each byte of w below 0x80, its top bit set when the byte lies in [lo, hi]. The low seven
// bits are added to without carrying into the next byte, so each byte is judged on its own.
std::uint64_t InRange(std::uint64_t w, unsigned lo, unsigned hi) {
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
    m |= InRange(w, static_cast<unsigned>(r.run[i].lo),
                 static_cast<unsigned>(r.run[i].lo + r.run[i].n - 1));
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
      m.digit |= Gather(InRange(w, bytes::kZero, bytes::kZero + 9)) << (8 * j);
      m.sign |= Gather(InRuns(w, bytes::kSignRuns)) << (8 * j);
      m.lf |= Gather(InRange(w, bytes::kLineFeed, bytes::kLineFeed)) << (8 * j);
    }
    masks[i] = m;
  }
  masks[n].digit = 0;
  const Span s = Edges<TrailingZeros>(masks, n, limit, edges, false);
  return {s.edges, LinesBelow(masks, s.upto, false)};
}

namespace {

#ifdef MAXELEM_X86
#if defined(_MSC_VER) && !defined(__clang__)
bool HasSse2() {
  int r[4];
  __cpuid(r, 1);
  return ((r[3] >> 26) & 1) != 0;
}
// AVX2 with BMI1 and POPCNT, and the system's consent to keep the 256-bit registers.
bool HasAvx2() {
  int r[4];
  __cpuid(r, 0);
  if (r[0] < 7) return false;
  __cpuid(r, 1);
  const bool popcnt = ((r[2] >> 23) & 1) != 0;
  const bool osxsave = ((r[2] >> 27) & 1) != 0;
  const bool avx = ((r[2] >> 28) & 1) != 0;
  if (!popcnt || !osxsave || !avx || (_xgetbv(0) & 6) != 6) return false;
  __cpuidex(r, 7, 0);
  return ((r[1] >> 5) & 1) != 0 && ((r[1] >> 3) & 1) != 0;
}
#ifndef MAXELEM_NO_AVX512
// AVX-512 F, BW, VL, VBMI and VBMI2 with BMI1, BMI2 and POPCNT, and the system's consent to keep
// the opmask and the 512-bit registers (XCR0 bits 1, 2 and 5 to 7).
bool HasAvx512() {
  int r[4];
  __cpuid(r, 0);
  if (r[0] < 7) return false;
  __cpuid(r, 1);
  const bool popcnt = ((r[2] >> 23) & 1) != 0;
  const bool osxsave = ((r[2] >> 27) & 1) != 0;
  if (!popcnt || !osxsave || (_xgetbv(0) & 0xE6) != 0xE6) return false;
  __cpuidex(r, 7, 0);
  const auto ebx = static_cast<unsigned>(r[1]);
  const auto ecx = static_cast<unsigned>(r[2]);
  constexpr unsigned kEbx =
      1u << 3 | 1u << 8 | 1u << 16 | 1u << 30 | 1u << 31;  // BMI1 BMI2 F BW VL
  constexpr unsigned kEcx = 1u << 1 | 1u << 6;             // VBMI VBMI2
  return (ebx & kEbx) == kEbx && (ecx & kEcx) == kEcx;
}
#endif
#else
// GCC's and Clang's run-time checks; the AVX2 one also asks whether the system saves its state.
// (They give int with GCC and bool with Clang.)
bool HasSse2() { return static_cast<bool>(__builtin_cpu_supports("sse2")); }
bool HasAvx2() {
  return static_cast<bool>(__builtin_cpu_supports("avx2")) &&
         static_cast<bool>(__builtin_cpu_supports("bmi")) &&
         static_cast<bool>(__builtin_cpu_supports("popcnt"));
}
#ifndef MAXELEM_NO_AVX512
// The AVX-512 features are reported only when xgetbv says that the system saves the opmask and
// the 512-bit registers (XCR0 bits 1, 2 and 5 to 7): libgcc and compiler-rt both ask it.
bool HasAvx512() {
  return static_cast<bool>(__builtin_cpu_supports("avx512f")) &&
         static_cast<bool>(__builtin_cpu_supports("avx512bw")) &&
         static_cast<bool>(__builtin_cpu_supports("avx512vl")) &&
         static_cast<bool>(__builtin_cpu_supports("avx512vbmi")) &&
         static_cast<bool>(__builtin_cpu_supports("avx512vbmi2")) &&
         static_cast<bool>(__builtin_cpu_supports("bmi")) &&
         static_cast<bool>(__builtin_cpu_supports("bmi2")) &&
         static_cast<bool>(__builtin_cpu_supports("popcnt"));
}
#endif
#endif
#endif

struct List {
  Kernel k[6];
  std::size_t n = 0;
  std::size_t native = 0;  // the kernels before the emulated one
};

const List& Kernels() {
  static const List list = [] {
    List l;
    l.k[l.n++] = {"portable", Portable, convert::Portable};
#ifdef MAXELEM_X86
    if (HasSse2()) l.k[l.n++] = {"sse2", Sse2, convert::Portable};
    if (HasAvx2()) l.k[l.n++] = {"avx2", Avx2, convert::Avx2};
#ifndef MAXELEM_NO_AVX512
    if (HasAvx512()) l.k[l.n++] = {"avx512", Avx512, convert::Avx512};
#endif
#endif
    l.native = l.n;
#ifdef MAXELEM_EMULATED_KERNEL
    l.k[l.n++] = {"avx512-emulated", Avx512Emulated, convert::Avx512Emulated};
#endif
#ifdef MAXELEM_EMULATED_KERNEL32
    l.k[l.n++] = {"avx512-32-emulated", Avx512Emulated32, convert::Avx512Emulated};
#endif
    return l;
  }();
  return list;
}

Kernel& Chosen() {
  static Kernel k = Kernels().k[Kernels().native - 1];
  return k;
}

}  // namespace

std::span<const Kernel> Available() { return {Kernels().k, Kernels().n}; }
const Kernel& Active() { return Chosen(); }
void Use(const Kernel& k) { Chosen() = k; }

}  // namespace maxelem::scan
