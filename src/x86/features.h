// What each x86 kernel needs of the processor: the one list of its instructions, which both its
// files' target attribute and the run-time choice (scan.cpp) take, as GCC and Clang name them.
// Each kernel's functions are compiled for its list whatever the build's target, and run only
// where the processor has all of it and the system saves the registers it uses. The headers that
// a kernel's file includes for code it shares with others (scan_edges.h, convert_sse.h,
// convert_ladder.h) are compiled there with its target macro, all of their functions of internal
// linkage, so that no kernel can end up calling a copy built for another.
#pragma once

#include <cstddef>
#include <string_view>

#define MAXELEM_SSE2_FEATURES "sse2"
#define MAXELEM_AVX2_FEATURES "avx2,bmi,popcnt"
#define MAXELEM_AVX512_FEATURES "avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt"

namespace maxelem::isa {

/// The features that the lists name, one bit each.
enum Feature : unsigned {
  kSse2 = 1u << 0,
  kPopcnt = 1u << 1,
  kBmi = 1u << 2,
  kBmi2 = 1u << 3,
  kAvx2 = 1u << 4,
  kAvx512F = 1u << 5,
  kAvx512Bw = 1u << 6,
  kAvx512Vl = 1u << 7,
  kAvx512Vbmi = 1u << 8,
  kAvx512Vbmi2 = 1u << 9,
};
struct Named {
  std::string_view name;
  Feature feature;
};
inline constexpr Named kNames[] = {{"sse2", kSse2},
                                   {"popcnt", kPopcnt},
                                   {"bmi", kBmi},
                                   {"bmi2", kBmi2},
                                   {"avx2", kAvx2},
                                   {"avx512f", kAvx512F},
                                   {"avx512bw", kAvx512Bw},
                                   {"avx512vl", kAvx512Vl},
                                   {"avx512vbmi", kAvx512Vbmi},
                                   {"avx512vbmi2", kAvx512Vbmi2}};

/// Never defined: a call to it in a constant expression stops the build, with its name, in a
/// build without exceptions too.
void NotAFeatureThatKNamesNames(std::string_view name);

/// A list's features as bits; a name that kNames lacks stops the build.
consteval unsigned Of(std::string_view list) {
  unsigned bits = 0;
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string_view name = list.substr(0, comma);
    bool known = false;
    for (const Named& n : kNames) {
      if (n.name == name) {
        bits |= n.feature;
        known = true;
      }
    }
    if (!known) NotAFeatureThatKNamesNames(name);
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
  }
  return bits;
}

/// Whether the processor has all of `needs` and the system saves the registers they use.
bool Supported(unsigned needs);

}  // namespace maxelem::isa
