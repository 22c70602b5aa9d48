// The run-time check of x86/features.h's table: which of its features the processor has and the
// system saves the registers of. None on other processors.
#include "x86/features.h"

#include "arch.h"

#if defined(MAXELEM_X86) && defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>  // __cpuid, __cpuidex, _xgetbv
#endif

namespace maxelem::isa {

#ifdef MAXELEM_X86
static_assert(
    [] {
      for (const Feature& f : kFeatures) {
        if (f.leaf != 1 && f.leaf != 7) return false;
      }
      return true;
    }(),
    "Cpuid holds leaves 1 and 7");

// The 256-bit registers need XCR0's bits 1 and 2 and leaf 1's AVX bit; the opmask and 512-bit
// ones bits 5 to 7 too.
unsigned Reported(const Cpuid& c) {
  const bool avx = ((c.leaf[0][static_cast<int>(Reg::kEcx)] >> 28) & 1) != 0;
  const bool saved[] = {true, (c.xcr0 & 6) == 6 && avx, (c.xcr0 & 0xE6) == 0xE6};
  unsigned reported = 0;
  for (std::size_t row = 0; row < std::size(kFeatures); ++row) {
    const Feature& f = kFeatures[row];
    const unsigned word = c.leaf[f.leaf == 7 ? 1 : 0][static_cast<int>(f.reg)];
    if (((word >> f.bit) & 1) != 0 && saved[static_cast<int>(f.saves)]) reported |= BitOf(row);
  }
  return reported;
}
#endif

namespace {

#ifndef MAXELEM_X86
unsigned Present() { return 0; }
#elif defined(_MSC_VER) && !defined(__clang__)
unsigned Present() {
  Cpuid c{};
  int r[4];
  __cpuid(r, 0);
  const int leaves = r[0];
  __cpuid(r, 1);
  for (int i = 0; i < 4; ++i) c.leaf[0][i] = static_cast<unsigned>(r[i]);
  if (leaves >= 7) {
    __cpuidex(r, 7, 0);
    for (int i = 0; i < 4; ++i) c.leaf[1][i] = static_cast<unsigned>(r[i]);
  }
  const bool osxsave = ((c.leaf[0][static_cast<int>(Reg::kEcx)] >> 27) & 1) != 0;
  c.xcr0 = osxsave ? _xgetbv(0) : 0;
  return Reported(c);
}
#else
// GCC's and Clang's checks, which ask xgetbv whether the system saves the registers that the AVX2
// and AVX-512 features use (libgcc and compiler-rt both do). They give int with GCC and bool with
// Clang, and take the name as a literal.
unsigned Present() {
  const bool has[] = {
#define MAXELEM_HAS(name, ...) static_cast<bool>(__builtin_cpu_supports(#name)),
      MAXELEM_X86_FEATURE_TABLE(MAXELEM_HAS)
#undef MAXELEM_HAS
  };
  unsigned present = 0;
  for (std::size_t row = 0; row < std::size(kFeatures); ++row) {
    if (has[row]) present |= BitOf(row);
  }
  return present;
}
#endif

}  // namespace

bool Supported(unsigned needs) noexcept { return (needs & ~Present()) == 0; }

}  // namespace maxelem::isa
