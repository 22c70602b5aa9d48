// Enor: enumerates the whitespace-separated 32-bit integers of a text file, one at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "blocks.h"
#include "scan.h"

/// Presents the integers of a file as an enumeration: First, then Current and Next while !End.
/// It reads the file's text through Blocks, a block at a time and in UTF-8 whatever the file's
/// encoding, so that memory stays constant whatever the file holds.
///
/// A failure (the file cannot be opened or read, a word is not an integer or is out of range)
/// ends the enumeration as the end of the file does: End turns true, and Error is no longer empty.
/// Nothing is printed. One Enor is for one thread; separate ones may run in as many.
class Enor {
 public:
  /// Bytes asked of the file per read; public so that tests can place words across block edges.
  /// Fuzzing builds make it small, so that short inputs cross many block edges.
#ifdef MAXELEM_BLOCK
  static constexpr std::size_t kBlock = MAXELEM_BLOCK;
#else
  static constexpr std::size_t kBlock = std::size_t{1} << 16;
#endif
  static_assert(kBlock >= maxelem::Blocks::kLeast, "Blocks reads no smaller blocks");

  /// Opens `filename` for reading; reads nothing yet. A file that cannot be opened shows as an
  /// enumeration that ends at once, with the reason in Error().
  explicit Enor(std::string filename) : src(Open(std::move(filename))), cur(&src->akt), last(cur) {}
  Enor(const Enor&) = delete;
  Enor& operator=(const Enor&) = delete;

  /// Starts the enumeration: reads the first value, exactly as Next does.
  void First() { Next(); }
  /// Reads the next value. End turns true on a read that finds no further value or that fails.
  /// Values are decoded a batch at a time; the common step only moves on to the next of them.
  ///
  /// Shaped for the caller's loop: the step is cur, last and end alone, and no function compiled
  /// elsewhere ever gets their address (see Source), so the compiler keeps them in registers and
  /// the common step stores nothing. End tests cur == last first: the loop's test and Next's are
  /// then the same compare, and end, which can only be true with no values ahead, is tested only
  /// when a batch runs out. With GCC the common step is a load, a compare and a conditional move
  /// for the maximum, an increment and a compare and branch, in 64-bit and 32-bit builds alike.
  void Next() {
    if (cur != last) [[likely]] {
      ++cur;
    } else {
      const Step s = src->Advance(cur);
      cur = s.cur;
      last = s.last;
      end = s.end;
    }
  }
  /// The value of the latest successful read; kept unchanged once End is true.
  int Current() const { return *cur; }
  /// True once a read found no further value or failed; Error tells which.
  bool End() const { return cur == last && end; }  // end implies cur == last
  /// Empty while the enumeration is sound; once it stopped at a failure, the message, in the form
  /// "FILE: what" or "FILE:LINE: what: 'WORD'".
  const std::string& Error() const { return src->err; }

 private:
  // Values decoded from one group of scanned text: at most one word in every two bytes.
  static constexpr std::size_t kBatch = maxelem::scan::kGroup / 2;

  // Where Advance leaves the enumeration: the current value, the last one decoded ahead, and
  // whether it ended.
  struct Step {
    const int* cur;
    const int* last;
    bool end;
  };

  // All but the step: the file, its text, the values decoded ahead, the line count and the
  // messages. Apart from the step, and on the heap, so that the step's three members are all
  // that a caller's loop touches, and that no function compiled elsewhere is given their address
  // (Advance gets the source and cur, and returns the step): the compiler then keeps them in
  // registers, and the common step is an increment and a compare, with no load of them and no
  // store. Were they beside the rest in one object, whose address the calls out of line get,
  // each step would store cur and load last and end, since any such call may read them.
  struct Source {
    explicit Source(std::string filename);
    Step Advance(const int* at);
    std::size_t Decode();
    bool Refill();
    void ReadWord();
    void Fail(std::uint64_t at, const char* what, const std::string& shown);

    // The file, the value that is not in vals (one ReadWord read, or the last one once the
    // enumeration ended), and whether it ended.
    std::ifstream file;
    int akt = 0;
    bool end = false;

    // Where the text comes from, and what to say when it stops.
    std::string name;        // the file's name, for messages
    std::string err;         // why the enumeration stopped; empty when it ended cleanly
    maxelem::Blocks blocks;  // the file's text in UTF-8, a block at a time

    // The block's text: Decode takes its words a group at a time, ReadWord those it leaves.
    maxelem::scan::Kernel kernel;  // what finds and converts words, chosen once
    const char* p = nullptr;       // next unread byte of the text
    const char* pend = nullptr;    // end of the text
    bool refused = false;          // p is at a word that Decode left to ReadWord
    unsigned most = 0;             // the converter's note on the block's words

    // The line count, for a message's line: the line feeds before `counted` are `before`. The
    // kernels count those of the groups they scan, which Decode adds as it moves past them; At
    // counts the rest (what ReadWord read, the way to a message's word), each byte once.
    struct Lines {
      const char* counted = nullptr;
      std::uint64_t before = 0;
      /// Counts the line feeds from counted up to x, in the same text; returns the line of x.
      std::uint64_t At(const char* x);
    } lines;

    // Values decoded ahead, handed out by Next.
    std::array<int, kBatch> vals{};
  };

  // Made and deleted out of line, so that the inline constructor and destructor stay small
  // enough for the compiler to inline into any caller, even one run once such as main, and so
  // never give away the address of the step.
  static Source* Open(std::string&& filename);
  static void Delete(Source* s) noexcept;
  struct Close {
    void operator()(Source* s) const { Delete(s); }
  };

  std::unique_ptr<Source, Close> src;
  const int* cur;   // the current value: in src->vals, or src->akt
  const int* last;  // the last value decoded ahead: Next moves cur up to it
  bool end = false;
};
