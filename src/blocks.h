// Blocks: a stream read a block at a time, its text handed out in UTF-8 whatever its encoding.
#pragma once

#include <cstddef>
#include <istream>
#include <memory>
#include <optional>
#include <span>

#include "exceptions.h"
#include "utf16.h"

namespace maxelem {

/// Reads a stream a block at a time and hands out its text as UTF-8, so that what reads the text
/// meets one encoding. A UTF-8 byte-order mark at the start is skipped. After a UTF-16 one at the
/// start, each block is turned into UTF-8, a code unit or a surrogate pair split between blocks
/// included. Any other bytes, a mark later in the stream too, pass as they are. Memory stays
/// constant whatever the stream holds.
class Blocks {
 public:
  /// Bytes before each text and after it that may be read, whatever they hold, by loads that
  /// reach past the text's ends (the converters' and the kernels' reads, as enor.cpp asserts).
  static constexpr std::size_t kFront = 32;
  static constexpr std::size_t kBack = 64;
  /// The smallest block: the longest mark fits in the first one.
  static constexpr std::size_t kLeast = 3;

  /// How a block is read: whole, `block` bytes unless the data ends first (a file opened by
  /// name), or what has arrived, so that a word is handed out as soon as the whitespace after it
  /// has (a caller's stream: a pipe, a socket, a terminal).
  enum class Mode { kWhole, kArrived };

  /// Reads up to `block` bytes at a time, at least kLeast; UTF-16's runs of ASCII are copied by
  /// `ascii`.
  Blocks(std::size_t block, Mode mode, utf16::AsciiFn ascii);

  /// Reads `in` on to the next text and returns it, which stays valid until the next call. Empty
  /// only at the end of the data and after a read that failed, which Failed tells apart: a block
  /// that gives no text (a mark alone, a high surrogate waiting for its low half) is followed by
  /// the next. At the end, what UTF-16 left unfinished is flushed. The stream's read catches its
  /// buffer's failures and sets badbit; a stream made to throw on its states is read by those
  /// states all the same, and only a buffer's own exception, rethrown by such a stream, escapes.
  ///
  /// kArrived takes what the stream's buffer holds, or says has arrived (in_avail), and when
  /// there is none, waits for a byte and takes what came with it; a buffer that says nothing
  /// (as std::cin's, synced with C's stdio) is read a byte at a time up to the whitespace after a
  /// word. Only the bytes that may start a byte-order mark wait for the rest of it.
  std::span<const char> Read(std::istream& in);

  /// Whether the latest Read failed, rather than finding the end of the data.
  bool Failed() const { return failed_; }
  /// Whether that was for want of memory for the buffers (built without exceptions: with them,
  /// the allocation throws std::bad_alloc).
  bool NoRoom() const { return no_room_; }
  /// The system's error number of that failure; 0 when it gave none.
  int Errno() const { return errno_; }

 private:
  // Reads into `to` up to n bytes of `in`, as the mode says: one at least, unless at the end or
  // on a failure.
  std::size_t Take(std::istream& in, char* to, std::size_t n);
  std::size_t Known(std::istream& in, char* to, std::size_t n);
  std::size_t Took(const char* b, std::size_t n);

  std::size_t block_;
  bool whole_;
  utf16::AsciiFn ascii_;
  bool word_ = false;            // the last byte read is a word's (not whitespace)
  bool odd_ = false;             // an odd count of bytes read so far
  std::size_t known_ = 0;        // bytes the stream's buffer said had arrived, not yet read
  bool ended_ = false;           // the buffer said the data had ended
  std::unique_ptr<char[]> buf_;  // kFront, room for a block in UTF-8, kBack; null without memory
  bool fresh_ = true;            // nothing read yet: a byte-order mark may come first
  std::optional<Utf16> utf16_;   // set when the stream starts with a UTF-16 byte-order mark
  std::unique_ptr<char[]> raw_;  // then the block read, which buf_ gets in UTF-8
  bool failed_ = false;
  bool no_room_ = false;
  int errno_ = 0;
};

}  // namespace maxelem
