// What each x86 instruction set's files need of the processor: the one table of the features, and
// for each instruction set the one list of its features, from which both its files' target macro
// and the run-time choice (scan.cpp) come. Each set's functions are compiled for its list whatever
// the build's target, and run only where the processor has all of it and the system saves the
// registers it uses. The headers that a set's files include for code they share with others
// (scan_edges.h, convert_sse.h, convert_ladder.h) take its target macro (MAXELEM_EDGES_TARGET,
// MAXELEM_CONVERT_TARGET), all of their functions of internal linkage, so that no file can end up
// calling a copy built for another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The features, as GCC and Clang name them, each with where cpuid reports it (leaf, subleaf 0;
// register; bit) and the registers that the system must save for it (XCR0). A feature's bit in a
// set of features is 1 << its row.
#define MAXELEM_X86_FEATURE_TABLE(X) \
  X(sse2, 1, kEdx, 26, kNone)        \
  X(popcnt, 1, kEcx, 23, kNone)      \
  X(bmi, 7, kEbx, 3, kNone)          \
  X(bmi2, 7, kEbx, 8, kNone)         \
  X(avx2, 7, kEbx, 5, kYmm)          \
  X(avx512f, 7, kEbx, 16, kZmm)      \
  X(avx512bw, 7, kEbx, 30, kZmm)     \
  X(avx512vl, 7, kEbx, 31, kZmm)     \
  X(avx512vbmi, 7, kEcx, 1, kZmm)    \
  X(avx512vbmi2, 7, kEcx, 6, kZmm)

// Each instruction set's features, and its target macro. AVX-512's kernel needs VBMI2's compress;
// its converter and UTF-16 copy are chosen with it, never without.
#define MAXELEM_SSE2_FEATURES "sse2"
#define MAXELEM_AVX2_FEATURES "avx2,bmi,popcnt"
#define MAXELEM_AVX512_FEATURES "avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt"
#if defined(__GNUC__) || defined(__clang__)
#define MAXELEM_TARGET(features) __attribute__((target(features)))
#else
#define MAXELEM_TARGET(features)
#endif
#define MAXELEM_SSE2_TARGET MAXELEM_TARGET(MAXELEM_SSE2_FEATURES)
#define MAXELEM_AVX2_TARGET MAXELEM_TARGET(MAXELEM_AVX2_FEATURES)
// Empty in the emulated build (avx512/target.h), whose intrinsics any processor runs.
#ifdef MAXELEM_SIMDE
#define MAXELEM_AVX512_TARGET
#else
#define MAXELEM_AVX512_TARGET MAXELEM_TARGET(MAXELEM_AVX512_FEATURES)
#endif

namespace maxelem::isa {

/// cpuid's registers, in the order it gives them; and the registers that a feature's
/// instructions use beyond the general ones and SSE's, which the system must save.
enum class Reg : std::uint8_t { kEax, kEbx, kEcx, kEdx };
enum class Saves : std::uint8_t { kNone, kYmm, kZmm };

/// A row of the table.
struct Feature {
  std::string_view name;
  unsigned leaf;
  Reg reg;
  unsigned bit;
  Saves saves;
};
inline constexpr Feature kFeatures[] = {
#define MAXELEM_FEATURE_ROW(name, leaf, reg, bit, saves) {#name, leaf, Reg::reg, bit, Saves::saves},
    MAXELEM_X86_FEATURE_TABLE(MAXELEM_FEATURE_ROW)
#undef MAXELEM_FEATURE_ROW
};
static_assert(std::size(kFeatures) <= 32, "a set of features is an unsigned's bits");

/// The bit of kFeatures[row] in a set of features.
constexpr unsigned BitOf(std::size_t row) { return 1u << row; }

/// Never defined: a call to it in a constant expression stops the build, with its name, in a
/// build without exceptions too.
void NotAFeatureThatKFeaturesNames(std::string_view name);

/// A list's features as a set of bits; a name that kFeatures lacks stops the build.
consteval unsigned Of(std::string_view list) {
  unsigned bits = 0;
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string_view name = list.substr(0, comma);
    bool known = false;
    for (std::size_t row = 0; row < std::size(kFeatures); ++row) {
      if (kFeatures[row].name == name) {
        bits |= BitOf(row);
        known = true;
      }
    }
    if (!known) NotAFeatureThatKFeaturesNames(name);
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
  }
  return bits;
}

/// Whether the processor has all of the set `needs` and the system saves the registers they use
/// (x86/features.cpp).
bool Supported(unsigned needs) noexcept;

/// What cpuid says of leaves 1 and 7 (subleaf 0; zeros where it has no leaf 7), in Reg's order,
/// and XCR0 (0 where leaf 1 lacks OSXSAVE).
struct Cpuid {
  unsigned leaf[2][4];
  std::uint64_t xcr0;
};
/// The features of the table that `c` reports, with their registers saved, as a set: MSVC's
/// run-time check, and the tests' check of the table's cpuid columns on every x86 build.
unsigned Reported(const Cpuid& c);

}  // namespace maxelem::isa
