// UTF-16's runs of ASCII with AVX2: 32 code units a round, tested in two 256-bit vectors and
// packed to bytes.
#include "utf16.h"

#include "arch.h"
#include "x86/features.h"

#ifdef MAXELEM_X86
#include <immintrin.h>

namespace maxelem::utf16 {

namespace {

constexpr std::size_t kRound = 32;  // units, in two 256-bit vectors
static_assert(kRound % kGroupUnits == 0, "a round is whole groups");

// The rounds of kRound units; each unit is ASCII when the bits of `ascii` are clear in it: its high
// byte and the top bit of its low one. The low byte is the lane's low byte in LE, its high byte
// in BE, which a shift moves down; packing with saturation then keeps it as it is, and the
// permute puts the two vectors' halves, which the pack interleaves, back in order.
template <bool kBig>
MAXELEM_AVX2_TARGET std::size_t Rounds(const char* in, std::size_t n, char* out) {
  const __m256i ascii = _mm256_set1_epi16(static_cast<short>(kBig ? 0x80FF : 0xFF80));
  std::size_t units = 0;
  for (; n - 2 * units >= 2 * kRound; units += kRound) {
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2 * units));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2 * units + 32));
    if (_mm256_testz_si256(_mm256_or_si256(a, b), ascii) == 0) break;
    if constexpr (kBig) {
      a = _mm256_srli_epi16(a, 8);
      b = _mm256_srli_epi16(b, 8);
    }
    const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + units), bytes);
  }
  return units;
}

}  // namespace

MAXELEM_AVX2_TARGET std::size_t Avx2(const char* in, std::size_t n, char* out, bool big) {
  const std::size_t units = big ? Rounds<true>(in, n, out) : Rounds<false>(in, n, out);
  return units + Portable(in + 2 * units, n - 2 * units, out + units, big);
}

}  // namespace maxelem::utf16
#endif
