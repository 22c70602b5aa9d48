// The build's target, from the compiler's macros, tested here alone: MAXELEM_X86 on 32-bit and
// 64-bit x86, and MAXELEM_X86_64 on 64-bit x86 only.
#pragma once

#if defined(__x86_64__) || defined(_M_X64)
#define MAXELEM_X86 1
#define MAXELEM_X86_64 1
#elif defined(__i386__) || defined(_M_IX86)
#define MAXELEM_X86 1
#endif
