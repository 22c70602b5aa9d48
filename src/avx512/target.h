// The AVX-512 files' intrinsics: the compiler's, or in test and fuzz builds (MAXELEM_SIMDE)
// SIMDe's portable ones, which any processor runs, as the emulated implementation; their target,
// MAXELEM_AVX512_TARGET, is x86/features.h's. Defines MAXELEM_AVX512_NAME, the functions' name (on
// x86 and in the SIMDe build only), and MAXELEM_MASK_REGISTERS, the kernel's shape.
#pragma once

#include "arch.h"
#include "x86/features.h"

#if defined(MAXELEM_SIMDE)
#include "avx512/emulated.h"   // SIMDe, and what its version lacks
#ifdef MAXELEM_MASK_REGISTERS  // the 32-bit build's kernel, in the test builds for 64-bit targets
#define MAXELEM_AVX512_NAME Avx512Emulated32
#else
#define MAXELEM_AVX512_NAME Avx512Emulated
#endif
#elif defined(MAXELEM_X86)
// GCC 12 warns of the undefined vectors that its own AVX-512 intrinsics start from.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#else
#include <immintrin.h>
#endif
#define MAXELEM_AVX512_NAME Avx512
#endif

// The kernel's shape: 32-bit processors take scan32.cpp's, 64-bit ones scan.cpp's.
// Test and fuzz builds for 64-bit processors compile both, emulated (MAXELEM_MASK_REGISTERS set by
// CMake for the 32-bit one), so that every run tests both.
#if !defined(MAXELEM_MASK_REGISTERS) && defined(MAXELEM_X86) && !defined(MAXELEM_X86_64)
#define MAXELEM_MASK_REGISTERS 1
#endif

// GCC builds some constant vectors and masks anew inside a loop, a move and a broadcast each
// round, rather than keep them in registers across it; after MAXELEM_HOLD(x), x is no longer a
// constant to it, and stays in a register. Vectors: "v", masks: "k".
#if defined(__GNUC__) && !defined(__clang__) && !defined(MAXELEM_SIMDE)
#define MAXELEM_HOLD(x, where) __asm__("" : "+" where(x))
#else
#define MAXELEM_HOLD(x, where) static_cast<void>(x)
#endif
