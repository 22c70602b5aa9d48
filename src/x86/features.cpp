// The run-time check of x86/features.h's table: which of its features the processor has and the
// system saves the registers of. None on other processors.
#include "x86/features.h"

#include "arch.h"

#if defined(MAXELEM_X86) && defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>  // __cpuid, __cpuidex, _xgetbv
#endif

namespace maxelem::isa {
namespace {

#ifndef MAXELEM_X86
unsigned Present() { return 0; }
#elif defined(_MSC_VER) && !defined(__clang__)
static_assert(
    [] {
      for (const Feature& f : kFeatures) {
        if (f.leaf != 1 && f.leaf != 7) return false;
      }
      return true;
    }(),
    "Present reads cpuid's leaves 1 and 7");

// Each feature's bit from cpuid, where the system saves its registers: XCR0 bits 1 and 2 for the
// 256-bit ones (with AVX), 5 to 7 too for the opmask and the 512-bit ones.
unsigned Present() {
  int r[4];
  __cpuid(r, 0);
  const int leaves = r[0];
  unsigned words[2][4] = {};  // leaf 1's registers, then leaf 7's
  __cpuid(r, 1);
  for (int i = 0; i < 4; ++i) words[0][i] = static_cast<unsigned>(r[i]);
  if (leaves >= 7) {
    __cpuidex(r, 7, 0);
    for (int i = 0; i < 4; ++i) words[1][i] = static_cast<unsigned>(r[i]);
  }
  const unsigned ecx = words[0][static_cast<int>(Reg::kEcx)];
  const bool osxsave = ((ecx >> 27) & 1) != 0;
  const unsigned long long xcr0 = osxsave ? _xgetbv(0) : 0;
  const bool saved[] = {true, (xcr0 & 6) == 6 && ((ecx >> 28) & 1) != 0, (xcr0 & 0xE6) == 0xE6};
  unsigned present = 0;
  for (std::size_t row = 0; row < std::size(kFeatures); ++row) {
    const Feature& f = kFeatures[row];
    const unsigned word = words[f.leaf == 7 ? 1 : 0][static_cast<int>(f.reg)];
    if (((word >> f.bit) & 1) != 0 && saved[static_cast<int>(f.saves)]) present |= BitOf(row);
  }
  return present;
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
