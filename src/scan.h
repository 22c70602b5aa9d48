// The scanner's first stage: where the words of a stretch of text start and end.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "convert.h"
#include "x86.h"

namespace maxelem::scan {

/// The byte classes of the text: words are separated by whitespace, and a word is an optional
/// sign and digits. The one definition of them in the program: every kernel's compares and tables
/// are built from it, and the asserts below state what the kernels rely on.
namespace bytes {
inline constexpr char kSpaces[] = {' ', '\t', '\n', '\v', '\f', '\r'};
inline constexpr char kSigns[] = {'+', '-'};
inline constexpr char kZero = '0';       // the digits are kZero and the nine bytes after it
inline constexpr char kLineFeed = '\n';  // what ends a line, for a message's line

template <std::size_t N>
constexpr bool In(const char (&set)[N], char c) {
  for (const char x : set) {
    if (x == c) return true;
  }
  return false;
}
constexpr bool IsSpace(char c) { return In(kSpaces, c); }
constexpr bool IsSign(char c) { return In(kSigns, c); }
constexpr bool IsDigit(char c) { return static_cast<unsigned char>(c - kZero) < 10; }

/// A set's bytes as runs of consecutive values, [lo, lo + n) each, in increasing order: for the
/// kernels that compare with ranges.
struct Run {
  char lo;
  char n;
};
template <std::size_t N>
struct Runs {
  Run run[N];
  std::size_t count;
};
template <std::size_t N>
constexpr Runs<N> RunsOf(const char (&set)[N]) {
  Runs<N> r{};
  for (int b = 0; b < 0x80; ++b) {
    if (!In(set, static_cast<char>(b))) continue;
    if (r.count > 0 && r.run[r.count - 1].lo + r.run[r.count - 1].n == b) {
      ++r.run[r.count - 1].n;
    } else {
      r.run[r.count++] = {static_cast<char>(b), 1};
    }
  }
  return r;
}

/// A set as a lookup on a byte's low four bits, for the kernels that classify by one byte
/// shuffle: entry i is the set's byte whose low four bits are i, and where there is none, a
/// value that no byte with those low bits equals (0, or 1 for entry 0). A byte is in the set when
/// its entry is itself; bytes of 0x80 or more look up 0 and are in no set.
template <std::size_t N>
constexpr std::array<char, 16> ByLowBits(const char (&set)[N]) {
  std::array<char, 16> t{};
  t[0] = 1;
  for (const char c : set) t[static_cast<unsigned char>(c) & 0xF] = c;
  return t;
}

template <std::size_t N>
constexpr bool Ascii(const char (&set)[N]) {
  for (const char c : set) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}
template <std::size_t N>
constexpr bool DistinctLowBits(const char (&set)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    for (std::size_t j = i + 1; j < N; ++j) {
      if (((set[i] ^ set[j]) & 0xF) == 0) return false;
    }
  }
  return true;
}
template <std::size_t N>
constexpr bool NoDigit(const char (&set)[N]) {
  for (const char c : set) {
    if (IsDigit(c)) return false;
  }
  return true;
}
constexpr bool NoSignIsSpace() {
  for (const char c : kSigns) {
    if (IsSpace(c)) return false;
  }
  return true;
}

static_assert(Ascii(kSpaces) && Ascii(kSigns),
              "the kernels' lookups by low bits take bytes of 0x80 or more for none of a set's");
static_assert(DistinctLowBits(kSpaces) && DistinctLowBits(kSigns),
              "the AVX2 and AVX-512 kernels look whitespace and signs up by their low four bits: "
              "no two of a set may share them");
static_assert(NoDigit(kSpaces) && NoDigit(kSigns) && NoSignIsSpace(),
              "a byte is in one class at most");
static_assert(IsSpace(kLineFeed), "a line ends between words");

inline constexpr auto kSpaceRuns = RunsOf(kSpaces);
inline constexpr auto kSignRuns = RunsOf(kSigns);
inline constexpr auto kSpacesByLowBits = ByLowBits(kSpaces);
inline constexpr auto kSignsByLowBits = ByLowBits(kSigns);
}  // namespace bytes

/// Text is scanned a group of up to this many bytes at a time. Fuzzing builds make it small, so
/// that short inputs span several groups.
#ifdef MAXELEM_GROUP
constexpr std::size_t kGroup = MAXELEM_GROUP;
#else
constexpr std::size_t kGroup = 1024;
#endif
static_assert(kGroup % 64 == 0 && kGroup >= 64, "a group is whole 64-byte chunks");

/// The bytes past a group's `limit` that a kernel may read, whatever they hold: the rest of its
/// last 64-byte chunk. What holds the text leaves them readable.
constexpr std::size_t kReadPast = 64;
/// The edges a kernel may store, its last stores' slack past the group's edges included: the
/// room that the caller gives it.
constexpr std::size_t kEdgeRoom = kGroup + 8;

/// What a kernel found in a group.
struct Found {
  std::size_t edges;  // edges stored
  std::size_t lines;  // line feeds before the last edge when `edges` is odd, else in the group
};

/// Finds the words in the first `limit` bytes at p (1 <= limit <= kGroup), where p is the start
/// of the text or follows whitespace, and stores their edges in `edges` as offsets from p: each
/// word's start, then its end, the whitespace after it. A word that runs on to `limit` has a
/// start and no end. Stops after the start of the first word that is not digits, or a sign and
/// digits, so that the number of edges stored is odd when the last word is unfinished or bad.
/// Counts line feeds on the way. Reads the whole 64-byte chunks that hold the `limit` bytes, up
/// to kReadPast bytes past them, and stores up to kEdgeRoom edges.
using Fn = Found (*)(const char* p, std::size_t limit, std::uint32_t* edges);

/// What the scanner runs on one kind of processor: an implementation of Fn, and a converter for
/// the words it finds. All store the same edges and values; they differ in the instructions
/// they use.
struct Kernel {
  const char* name;
  Fn find;
  convert::Fn convert;
};

/// The kernels that this build has and this processor can run: the portable one first, then the
/// native ones, the one that Active picks last of them. Test and fuzz builds add the emulated
/// AVX-512 kernel after those, which any processor runs and Active never picks.
std::span<const Kernel> Available();

/// The kernel in use: the last native one of Available, chosen on the first call, unless Use
/// changed it.
const Kernel& Active();
/// Makes k the kernel of the enumerators made from now on; for tests and fuzzing.
void Use(const Kernel& k);

/// The implementations, each in a file of its own. The portable one is the reference.
Found Portable(const char* p, std::size_t limit, std::uint32_t* edges);
#ifdef MAXELEM_X86
Found Sse2(const char* p, std::size_t limit, std::uint32_t* edges);
Found Avx2(const char* p, std::size_t limit, std::uint32_t* edges);
Found Avx512(const char* p, std::size_t limit, std::uint32_t* edges);
#endif
/// The AVX-512 kernel's source compiled against SIMDe's portable intrinsics, for the test and
/// fuzz builds only (MAXELEM_EMULATED_KERNEL): the same code, run on any processor.
Found Avx512Emulated(const char* p, std::size_t limit, std::uint32_t* edges);
/// The same through SIMDe in the shape of the 32-bit build, its masks in the mask registers, for
/// the test and fuzz builds for 64-bit targets (MAXELEM_EMULATED_KERNEL32), so that their tests and
/// fuzzers run that shape too: 32-bit builds run it as their own kernels, native and emulated.
Found Avx512Emulated32(const char* p, std::size_t limit, std::uint32_t* edges);

}  // namespace maxelem::scan
