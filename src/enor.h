// Enor: enumerates the whitespace-separated 32-bit integers of a text file, one at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "scan.h"
#include "utf16.h"

/// Presents the integers of a file as an enumeration: First, then Current and Next while !End.
/// It reads the file in fixed-size blocks, so memory stays constant whatever the file holds.
/// A file that starts with a UTF-16 byte-order mark is read as UTF-16, each block turned into
/// UTF-8 before it is scanned, so that it reads exactly as the same text in UTF-8.
class Enor {
 public:
  /// Bytes asked of the file per read; public so that tests can place words across block edges.
  /// Fuzzing builds make it small, so that short inputs cross many block edges.
#ifdef MAXELEM_BLOCK
  static constexpr std::size_t kBlock = MAXELEM_BLOCK;
#else
  static constexpr std::size_t kBlock = std::size_t{1} << 16;
#endif
  static_assert(kBlock >= 3, "a byte-order mark must fit in the first block");

  /// Opens `filename` for reading; reads nothing yet. A file that cannot be opened shows as an
  /// enumeration that ends at once, with the reason in Error().
  explicit Enor(std::string filename);
  ~Enor();
  Enor(const Enor&) = delete;
  Enor& operator=(const Enor&) = delete;

  /// Starts the enumeration: reads the first value, exactly as Next does.
  void First() { Next(); }
  /// Reads the next value. End turns true on a read that finds no further value or that fails.
  /// Values are decoded a batch at a time; the common step only moves on to the next of them,
  /// with no store but the pointer's, which is what a caller's loop spends its time on. Advance
  /// returns the pointer too, so that both ways hand the compiler cur in a register: else it
  /// reloads cur from memory at the loop's top, and each step waits for the store before it.
  void Next() {
    if (cur != last) {
      ++cur;
    } else {
      cur = Advance();
    }
  }
  /// The value of the latest successful read; kept unchanged once End is true.
  int Current() const { return *cur; }
  bool End() const { return end; }
  /// Empty while the enumeration is sound; once it stopped at a failure, the message, in the form
  /// "FILE: what" or "FILE:LINE: what: 'WORD'".
  const std::string& Error() const { return err; }

 private:
  // Values decoded from one group of scanned text: at most one word in every two bytes.
  static constexpr std::size_t kBatch = scan::kGroup / 2;

  const int* Advance();
  std::size_t Decode();
  bool Refill();
  void ReadWord();
  std::uint64_t LineOf(const char* x);
  void Fail(std::uint64_t at, const char* what, const std::string& shown);

  std::ifstream file;
  int akt = 0;  // the current value, when it is not in vals
  bool end = false;

  scan::Kernel kernel;             // what finds and converts words, chosen once
  std::string name;                // the file's name, for messages
  std::string err;                 // why the enumeration stopped; empty when it ended cleanly
  std::vector<char> buf;           // slack, the current block, more slack
  const char* p = nullptr;         // next unread byte in buf
  const char* pend = nullptr;      // end of the block's data
  const char* counted = nullptr;   // line feeds in buf before this are in `lines`
  std::uint64_t lines = 0;         // line feeds before `counted`
  bool fresh = true;               // no block read yet: a byte-order mark may come first
  std::optional<Utf16> utf16;      // set when the file starts with a UTF-16 byte-order mark
  std::vector<char> raw;           // then the block read, which buf gets in UTF-8
  std::array<int, kBatch> vals{};  // values decoded ahead, handed out by Next
  bool refused = false;            // p is at a word that Decode left to ReadWord
  unsigned most = 0;               // the converter's note on the block's words
  const int* cur = &akt;           // the current value: in vals, or akt
  const int* last = &akt;          // the last value decoded ahead: Next moves cur up to it
};
