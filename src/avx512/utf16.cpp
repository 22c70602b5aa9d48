// UTF-16's runs of ASCII with AVX-512: 64 code units a round, tested in two 512-bit vectors and
// their low bytes gathered by one two-vector byte permute (VBMI).
#include "utf16.h"

#include <array>

#include "avx512/target.h"

#ifdef MAXELEM_AVX512_NAME
namespace maxelem::utf16 {

namespace {

constexpr std::size_t kRound = 64;  // units, in two 512-bit vectors
static_assert(kRound % kGroupUnits == 0, "a round is whole groups");

// The places of the units' low bytes in two vectors' 128 bytes: the even ones in LE, the odd
// ones in BE.
constexpr std::array<unsigned char, kRound> LowBytes(bool big) {
  std::array<unsigned char, kRound> places{};
  for (std::size_t i = 0; i < places.size(); ++i) {
    places[i] = static_cast<unsigned char>(2 * i + (big ? 1 : 0));
  }
  return places;
}

// The rounds of kRound units; each unit is ASCII when the bits of `ascii` are clear in it: its high
// byte and the top bit of its low one.
template <bool kBig>
MAXELEM_AVX512_TARGET std::size_t Rounds(const char* in, std::size_t n, char* out) {
  const __m512i ascii = _mm512_set1_epi16(static_cast<short>(kBig ? 0x80FF : 0xFF80));
  static constexpr std::array<unsigned char, kRound> kPlaces = LowBytes(kBig);
  const __m512i lows = _mm512_loadu_si512(kPlaces.data());
  std::size_t units = 0;
  for (; n - 2 * units >= 2 * kRound; units += kRound) {
    const __m512i a = _mm512_loadu_si512(in + 2 * units);
    const __m512i b = _mm512_loadu_si512(in + 2 * units + 64);
    if (_mm512_test_epi16_mask(_mm512_or_si512(a, b), ascii) != 0) break;
    _mm512_storeu_si512(out + units, _mm512_permutex2var_epi8(a, lows, b));
  }
  return units;
}

}  // namespace

MAXELEM_AVX512_TARGET std::size_t MAXELEM_AVX512_NAME(const char* in, std::size_t n, char* out,
                                                      bool big) {
  const std::size_t units = big ? Rounds<true>(in, n, out) : Rounds<false>(in, n, out);
  return units + Portable(in + 2 * units, n - 2 * units, out + units, big);
}

}  // namespace maxelem::utf16
#endif
