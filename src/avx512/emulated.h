// The intrinsics of the AVX-512 kernel and converter from SIMDe's portable implementations, for
// the emulated implementation of the test and fuzz builds; with those that Debian's SIMDe (0.7.4)
// lacks, written from Intel's descriptions of the instructions, and two names that it defines with
// the wrong arguments.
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

// AVX-512 F's vpmovzxbd: the 16 bytes of a, each widened to 32 bits.
inline simde__m512i MaxelemCvtepu8Epi32(simde__m128i a) {
  unsigned char in[16];
  std::uint32_t out[16];
  std::memcpy(in, &a, sizeof in);
  for (std::size_t i = 0; i < 16; ++i) out[i] = in[i];
  simde__m512i r;
  std::memcpy(&r, out, sizeof r);
  return r;
}
// NOLINTNEXTLINE(bugprone-reserved-identifier): the intrinsic's name
#define _mm512_cvtepu8_epi32(a) MaxelemCvtepu8Epi32(a)

// The operations on masks in mask registers that SIMDe lacks; its masks are integers. The two
// halves of a 64-bit mask joined, for the 32-bit build, and two masks' union.
inline simde__mmask64 MaxelemKunpackd(std::uint32_t high, std::uint32_t low) {
  return simde__mmask64{high} << 32 | low;
}
// NOLINTBEGIN(bugprone-reserved-identifier): the intrinsics' names
#undef _cvtu32_mask32
#define _cvtu32_mask32(a) (a)
#undef _kunpackd_mask64
#define _kunpackd_mask64(a, b) MaxelemKunpackd(a, b)
#undef _kor_mask64
#define _kor_mask64(a, b) ((a) | (b))
// NOLINTEND(bugprone-reserved-identifier)

// The rest of those that the 32-bit build's kernel takes, whose masks stay in mask registers.
inline unsigned char MaxelemKortestc64(simde__mmask64 a, simde__mmask64 b) {
  return (a | b) == ~simde__mmask64{0} ? 1 : 0;
}
// NOLINTBEGIN(bugprone-reserved-identifier)
#undef _cvtmask32_u32
#define _cvtmask32_u32(a) static_cast<std::uint32_t>(a)
#undef _knot_mask64
#define _knot_mask64(a) (~(a))
#undef _kand_mask64
#define _kand_mask64(a, b) ((a) & (b))
#undef _kandn_mask64
#define _kandn_mask64(a, b) (~(a) & (b))
#undef _kxor_mask64
#define _kxor_mask64(a, b) ((a) ^ (b))
#undef _kortestc_mask64_u8
#define _kortestc_mask64_u8(a, b) MaxelemKortestc64(a, b)
#undef _store_mask64
#define _store_mask64(p, k) (*(p) = (k))
// NOLINTEND(bugprone-reserved-identifier)

// AVX-512 BW's byte adds, which wrap: SIMDe 0.7.4 adds signed bytes, which is undefined where a
// sum overflows (the kernel adds bytes of class bits, whose sums do), so here unsigned ones.
inline simde__m512i MaxelemAddEpi8(simde__m512i a, simde__m512i b) {
  unsigned char x[64];
  unsigned char y[64];
  std::memcpy(x, &a, sizeof x);
  std::memcpy(y, &b, sizeof y);
  for (std::size_t i = 0; i < 64; ++i) x[i] = static_cast<unsigned char>(x[i] + y[i]);
  simde__m512i r;
  std::memcpy(&r, x, sizeof r);
  return r;
}
// NOLINTBEGIN(bugprone-reserved-identifier): the intrinsics' names
#undef _mm512_add_epi8
#define _mm512_add_epi8(a, b) MaxelemAddEpi8(a, b)
#undef _mm512_mask_add_epi8
#define _mm512_mask_add_epi8(src, k, a, b) simde_mm512_mask_mov_epi8(src, k, MaxelemAddEpi8(a, b))
// NOLINTEND(bugprone-reserved-identifier)

// SIMDe 0.7.4 gives these three names four arguments; its functions take the usual ones.
// NOLINTBEGIN(bugprone-reserved-identifier): the intrinsics' names
#undef _mm512_madd_epi16
#define _mm512_madd_epi16(a, b) simde_mm512_madd_epi16(a, b)
#undef _mm512_mask_cmpge_epu32_mask
#define _mm512_mask_cmpge_epu32_mask(k, a, b) simde_mm512_mask_cmpge_epu32_mask(k, a, b)
#undef _mm512_mask_cmple_epu8_mask
#define _mm512_mask_cmple_epu8_mask(k, a, b) simde_mm512_mask_cmple_epu8_mask(k, a, b)
// NOLINTEND(bugprone-reserved-identifier)
