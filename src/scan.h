// The scanner's first stage: where the words of a stretch of text start and end.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "arch.h"
#include "bytes.h"
#include "convert.h"
#include "utf16.h"

namespace maxelem::scan {

/// Text is scanned a group of up to this many bytes at a time; small in fuzzing builds, as kBlock.
#ifdef MAXELEM_GROUP
constexpr std::size_t kGroup = MAXELEM_GROUP;
#else
constexpr std::size_t kGroup = 1024;
#endif
static_assert(kGroup % 64 == 0 && kGroup >= 64, "a group is whole 64-byte chunks");

/// The bytes past a group's `limit` that a kernel may read, whatever they hold: the rest of its
/// last 64-byte chunk.
constexpr std::size_t kReadPast = 64;
/// The edges a kernel may store. Its stores run in rounds whatever the count, since a loop that
/// ends at the count mispredicts: those past the count are of no edge, and the next round writes
/// over them, so the last round may reach up to 8 past the group's edges.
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
using FindFn = Found (*)(const char* p, std::size_t limit, std::uint32_t* edges);

/// An implementation of the scanner for one instruction set: its finder of the words' edges (its
/// kernel), the converter for the words it finds, and its copy of UTF-16's runs of ASCII. All
/// implementations give the same edges, values and text.
struct Implementation {
  const char* name;
  FindFn find;
  convert::ConvertFn convert;
  utf16::AsciiFn ascii;
};

/// An implementation, what the processor must support for it (isa::Of of its list), and whether it
/// is emulated: run on any processor by the tests and fuzzers, never Active's choice.
struct Row {
  Implementation implementation;
  unsigned needs;
  bool emulated;
};
/// Every implementation this build has, in one table (scan.cpp): the portable one first, then the
/// native ones, each faster than those before it, then the emulated ones of the test and fuzz
/// builds.
std::span<const Row> Built();
/// The implementations of Built that this processor and system support, in the same order.
std::span<const Implementation> Available();

/// The implementation in use: the last native one of Available, unless Use changed it.
const Implementation& Active();
/// Makes i the implementation of the enumerators made from now on; for tests and fuzzing.
void Use(const Implementation& i);

/// The kernels, each in a file of its own.
Found Portable(const char* p, std::size_t limit, std::uint32_t* edges);
#ifdef MAXELEM_X86
Found Sse2(const char* p, std::size_t limit, std::uint32_t* edges);
Found Avx2(const char* p, std::size_t limit, std::uint32_t* edges);
Found Avx512(const char* p, std::size_t limit, std::uint32_t* edges);
#endif
/// The AVX-512 kernel compiled against SIMDe, in the test and fuzz builds (avx512/target.h): in its
/// own shape, and in the 32-bit build's (MAXELEM_EMULATED_KERNEL32, for 64-bit targets).
Found Avx512Emulated(const char* p, std::size_t limit, std::uint32_t* edges);
Found Avx512Emulated32(const char* p, std::size_t limit, std::uint32_t* edges);

}  // namespace maxelem::scan
