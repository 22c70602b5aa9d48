// The test program's own operator new, which every allocation of the process goes through:
// allocations fail from a chosen one on while armed, and are counted. Include it in one file of a
// test program only, since it defines the replacements.
#pragma once

#include <cstddef>
#include <cstdlib>  // std::malloc, std::free
#include <new>

namespace {
long g_left = -1;         // allocations left before the failing one; -1: not armed
long g_made = 0;          // allocations made while counting
std::size_t g_bytes = 0;  // bytes allocated, when a test counts them
}  // namespace

// Out of line, so that no compiler takes the malloc and free inside for a mismatch of new and
// delete where it inlines them.
#if defined(__GNUC__)
#define OUT_OF_LINE __attribute__((noinline))
#elif defined(_MSC_VER)
#define OUT_OF_LINE __declspec(noinline)
#else
#define OUT_OF_LINE
#endif

OUT_OF_LINE void* operator new(std::size_t n) {
  if (g_left == 0) throw std::bad_alloc();
  if (g_left > 0) --g_left;
  ++g_made;
  g_bytes += n;
  if (void* p = std::malloc(n != 0 ? n : 1)) return p;
  throw std::bad_alloc();
}
OUT_OF_LINE void operator delete(void* p) noexcept { std::free(p); }
OUT_OF_LINE void operator delete(void* p, std::size_t) noexcept { std::free(p); }
