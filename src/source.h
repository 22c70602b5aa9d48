// Enor::Source: all of an enumerator but its step. The library's own, with the build's switches:
// callers see only its declaration in enor.h.
#pragma once

#include <maxelem/enor.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>  // std::abort
#include <exception>
#include <fstream>
#include <istream>
#include <new>  // std::nothrow
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>

#include "blocks.h"
#include "exceptions.h"
#include "scan.h"

// A function's precondition, checked in debug builds and in the tests' and fuzzers' builds of the
// library (MAXELEM_CHECKED), where a broken one stops the program at once.
#if !defined(NDEBUG) || defined(MAXELEM_CHECKED)
#define MAXELEM_EXPECTS(c) ((c) ? static_cast<void>(0) : std::abort())
#else
#define MAXELEM_EXPECTS(c) static_cast<void>(0)
#endif

namespace maxelem {

namespace enor {
/// Bytes asked of the file per read; here so that tests can place words across block edges.
/// Fuzzing builds make it small, so that short inputs cross many block edges. The documents and
/// bench/read.cpp give the same figure, as .ci/checks checks.
#ifdef MAXELEM_BLOCK
inline constexpr std::size_t kBlock = MAXELEM_BLOCK;
#else
inline constexpr std::size_t kBlock = std::size_t{1} << 16;
#endif
static_assert(kBlock >= Blocks::kLeast, "Blocks reads no smaller blocks");

/// Values decoded from one group of scanned text. A word that the converters take ends inside its
/// group, at the whitespace after it, so each takes two of its bytes at least: the room holds a
/// group full of one-digit words, each after one blank ("1 1 1 ..."). bench/caller.h copies it,
/// as the tests check.
inline constexpr std::size_t kBatch = scan::kGroup / 2;
static_assert(2 * kBatch >= scan::kGroup, "the values' room holds one word in every two bytes");
}  // namespace enor

// All but the step, on the heap, by the step's rule in enor.h.
struct Enor::Source {
  // Every way in starts here, with the name that messages show; `way`, the way's own piece, then
  // gives the source what it reads: a file it opened (ReadFile), a stream (ReadStream), the
  // caller's text (ReadInPlace), or nothing, and why (FailFile). Each Open in enor.cpp is one way
  // in.
  template <class Way>
  static Enor::Opened Start(const std::string& shown, const Way& way);
  template <class Way>
  Source(const std::string& shown, const Way& way);
  void ReadFile(int errnum);
  void ReadStream(std::istream& stream, Blocks::Mode mode);
  void ReadInPlace(std::string_view t);
#if !MAXELEM_EXCEPTIONS
  // Without exceptions, an allocation that fails gives null, and no source is constructed.
  static void* operator new(std::size_t n) noexcept { return ::operator new(n, std::nothrow); }
  static void operator delete(void* p) noexcept { ::operator delete(p); }
  static Source* NoRoom() noexcept;
#endif
  // Where Decode stopped, besides the values it decoded: with more of the block's text to take,
  // at a word that it leaves to ReadWord (p is at it), or at the end of the block's text.
  enum class Stop { kMore, kWord, kEnd };
  struct Decoded {
    std::size_t count;  // values decoded into vals
    Stop stop;
  };

  Step Advance(const int* at);
  Decoded Decode();
  bool Refill();
  bool RefillInPlace();
  void ReadWord();
  void Fail(std::uint64_t at, errc why, std::string_view head, bool more);
  void FailFile(const char* what, int errnum);
#if MAXELEM_EXCEPTIONS
  // Ends the enumeration at an exception, which Rethrow throws again: with the code and the
  // line of a word's failure if one was being reported, else with `why` and `what`.
  void Interrupt(std::errc why, const char* what) noexcept;
#endif
  void LetGo() noexcept;

  // What is read: the file that the enumerator opened, or the caller's stream; null when there
  // is nothing to read (a file that could not be opened) or the text is read in place. The value
  // that is not in vals (one ReadWord read, or the last one once the enumeration ended), and
  // whether it ended.
  std::ifstream file;
  std::istream* in = nullptr;
  int akt = 0;
  bool end = false;
#if MAXELEM_EXCEPTIONS
  std::exception_ptr thrown;  // what ended the enumeration, until Rethrow throws it
#endif

  // Where the text comes from, and what to say when it stops.
  std::string name;              // the file's name, for messages
  std::string err;               // why the enumeration stopped; empty when it ended cleanly
  std::error_code code;          // the same as a code: the system's, or errc
  std::uint64_t line = 0;        // the line of the word that failed; 0 when none did
  std::optional<Blocks> blocks;  // the stream's text in UTF-8, a block at a time

  // The caller's text read in place: where it starts, and the bytes not yet handed out. Its
  // first kPiece bytes and its last ones (up to 2 * kPiece) are copied into `piece`, with room
  // around them: in place, the loads would reach outside the caller's bytes, kFront before the
  // text and kBack after it. In between, a block at a time, as a file's.
  static constexpr std::size_t kPiece = 64;
  static_assert(kPiece >= Blocks::kFront && kPiece >= Blocks::kBack, "the loads' reach");
  bool in_place = false;
  const char* text_first = nullptr;
  const char* text = nullptr;
  const char* text_end = nullptr;
  std::array<char, Blocks::kFront + 2 * kPiece + Blocks::kBack> piece{};

  // The caller's text in UTF-16, read through a stream over it, which Blocks turns into UTF-8.
  struct TextBuf final : std::streambuf {
    explicit TextBuf(std::string_view t) {
      // The get area is only read: a streambuf takes it as mutable all the same.
      char* const b = const_cast<char*>(t.data());
      setg(b, b, b + t.size());
    }
  };
  std::optional<TextBuf> text_buf;
  std::optional<std::istream> text_in;

  // The block's text: Decode takes its words a group at a time, ReadWord those it leaves.
  scan::Implementation chosen;  // what finds and converts words, chosen once
  const char* p = nullptr;      // next unread byte of the text
  const char* pend = nullptr;   // end of the text
  bool word = false;            // p is at a word for ReadWord, after the values handed out
  unsigned widest = 0;          // the loop the block's words need (ByLength)

  // The line count, for a message's line: the line feeds before `counted` are `before`. The
  // kernels count those of the groups they scan, which Decode adds as it moves past them; At
  // counts those from a group's start to a word that its converter refused. A word holds no line
  // feed, so what ReadWord reads needs no count.
  struct LineCount {
    const char* counted = nullptr;
    std::uint64_t before = 0;
    /// Counts the line feeds from counted up to x, in the same text and not before counted;
    /// returns the line of x.
    std::uint64_t At(const char* x);
  } lines;

  // Values decoded ahead, handed out by Next.
  std::array<int, enor::kBatch> vals{};
};

}  // namespace maxelem
