// The intrinsics of the AVX-512 kernel and converter from SIMDe's portable implementations, for
// the emulated kernel of the test and fuzz builds; with the one that Debian's SIMDe (0.7.4)
// lacks, written from Intel's description of the instruction, and two names that it defines
// with the wrong arguments.
#pragma once

#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/avx512.h>

#include <cstddef>
#include <cstdint>
#include <cstring>  // std::memcpy

// VBMI2's vpcompressb into a register: the bytes of a whose bits are set in k, packed from the
// lowest byte up in their order, and the bytes above them 0.
inline simde__m512i MaxelemMaskzCompressEpi8(simde__mmask64 k, simde__m512i a) {
  unsigned char in[64];
  unsigned char out[64] = {};
  std::memcpy(in, &a, sizeof in);
  std::size_t m = 0;
  for (std::size_t j = 0; j < 64; ++j) {
    if (((k >> j) & 1) != 0) out[m++] = in[j];
  }
  simde__m512i r;
  std::memcpy(&r, out, sizeof r);
  return r;
}
#undef _mm512_maskz_compress_epi8
// NOLINTNEXTLINE(bugprone-reserved-identifier): the intrinsic's name
#define _mm512_maskz_compress_epi8(k, a) MaxelemMaskzCompressEpi8(k, a)

// SIMDe 0.7.4 gives these two names four arguments; its functions take the usual ones.
// NOLINTBEGIN(bugprone-reserved-identifier): the intrinsics' names
#undef _mm512_madd_epi16
#define _mm512_madd_epi16(a, b) simde_mm512_madd_epi16(a, b)
#undef _mm512_mask_cmpge_epu32_mask
#define _mm512_mask_cmpge_epu32_mask(k, a, b) simde_mm512_mask_cmpge_epu32_mask(k, a, b)
// NOLINTEND(bugprone-reserved-identifier)
