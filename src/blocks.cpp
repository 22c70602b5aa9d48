// Blocks: the stream's reads and their failures, the byte-order mark at the start, and UTF-16
// turned into UTF-8 a block at a time.
#include "blocks.h"

#include <algorithm>  // std::min
#include <cerrno>
#include <cstring>  // std::memcmp, std::memcpy
#include <ios>      // std::ios_base::failure
#include <new>      // std::nothrow, std::bad_alloc

#include "bytes.h"

namespace maxelem {

// Zeroed room for n bytes: on failure, std::bad_alloc in a build with exceptions, null without.
static std::unique_ptr<char[]> Room(std::size_t n) {
  char* const p = new (std::nothrow) char[n]();
#if MAXELEM_EXCEPTIONS
  if (p == nullptr) throw std::bad_alloc();
#endif
  return std::unique_ptr<char[]>(p);
}

Blocks::Blocks(std::size_t block, Mode mode, utf16::AsciiFn ascii)
    : block_(block),
      whole_(mode == Mode::kWhole),
      ascii_(ascii),
      buf_(Room(kFront + Utf16::Room(block) + kBack)) {}

// Whether the two bytes at b are a UTF-16 byte-order mark.
static bool MarkOf16(const char* b) {
  return std::memcmp(b, "\xFF\xFE", 2) == 0 || std::memcmp(b, "\xFE\xFF", 2) == 0;
}

// Whether the n bytes at b (1 or 2) start a byte-order mark without being a whole one yet.
static bool MarkStart(const char* b, std::size_t n) {
  if (b[0] == '\xEF') return n == 1 || b[1] == '\xBB';
  return n == 1 && (b[0] == '\xFF' || b[0] == '\xFE');
}

// in.read of up to n bytes, and what it got. A stream made to throw on its states (exceptions())
// still sets them, and gcount.
static std::size_t Get(std::istream& in, char* to, std::size_t n) {
#if MAXELEM_EXCEPTIONS
  try {
    in.read(to, static_cast<std::streamsize>(n));
  } catch (const std::ios_base::failure&) {
  }
#else
  in.read(to, static_cast<std::streamsize>(n));
#endif
  return static_cast<std::size_t>(in.gcount());
}

#if MAXELEM_EXCEPTIONS
// A failure of the stream's buffer, called directly, as the stream's own reads take one: badbit,
// and whether the exception is to go on, for a stream made to throw on it.
static bool Failed(std::istream& in) {
  const bool again = (in.exceptions() & std::ios::badbit) != 0;
  try {
    in.setstate(std::ios::badbit);
  } catch (const std::ios_base::failure&) {
  }
  return again;
}
#endif

// What the stream's buffer holds or says has arrived (in_avail): -1 at the end, 0 when it does
// not know.
static std::streamsize Avail(std::istream& in) {
  std::streambuf* const b = in.rdbuf();
  if (b == nullptr || !in.good()) return 0;
#if MAXELEM_EXCEPTIONS
  try {
    return b->in_avail();
  } catch (...) {
    if (Failed(in)) throw;
    return 0;
  }
#else
  return b->in_avail();
#endif
}

// The next byte from the stream's buffer into `to`, waiting for it: false at the end or on a
// failure. Straight from the buffer, as the stream's read would take it but without its sentry,
// whose flush of a tied stream (std::cin's std::cout) would come with each byte.
static bool Byte(std::istream& in, char* to) {
  std::streambuf* const b = in.rdbuf();
  if (b == nullptr || !in.good()) return false;
#if MAXELEM_EXCEPTIONS
  try {
#endif
    const auto c = b->sbumpc();
    if (std::istream::traits_type::eq_int_type(c, std::istream::traits_type::eof())) return false;
    *to = std::istream::traits_type::to_char_type(c);
    return true;
#if MAXELEM_EXCEPTIONS
  } catch (...) {
    if (Failed(in)) throw;
    return false;
  }
#endif
}

// Up to n of the bytes that the stream's buffer holds or says have arrived, which a read takes
// without waiting. The count it said is kept, so that it is asked again only once they are all
// taken: a file's buffer says all that is left, and is asked once.
std::size_t Blocks::Known(std::istream& in, char* to, std::size_t n) {
  if (known_ == 0) {
    const std::streamsize a = Avail(in);
    if (a < 0) {
      ended_ = true;
      return 0;
    }
    known_ = static_cast<std::size_t>(a);
  }
  const std::size_t want = std::min(n, known_);
  if (want == 0) return 0;
  const std::size_t got = Get(in, to, want);
  known_ = got == want ? known_ - got : 0;
  return got;
}

// A stream's buffer that says nothing has arrived may still have bytes: the read waits for one,
// then takes what the buffer holds with it. If it holds nothing more, bytes are taken one at a
// time, each waited for, until a whitespace byte after a word's, which completes the word: in
// UTF-16 with the code unit whole, the byte count since the start even.
std::size_t Blocks::Take(std::istream& in, char* to, std::size_t n) {
  errno = 0;
  if (whole_) return Took(to, Get(in, to, n));
  std::size_t got = Known(in, to, n);
  if (got != 0 || ended_ || !in.good()) return Took(to, got);
  got = Get(in, to, 1);
  if (got == 1 && n > 1) got += Known(in, to + 1, n - 1);
  if (got != 1) return Took(to, got);
  bool word = word_;  // the byte before is a word's
  bool odd = odd_;    // an odd count of bytes before
  bool done = false;  // a word's whitespace after it is in
  for (;;) {          // the buffer holds nothing more: a byte at a time
    const bool space = bytes::IsSpace(to[got - 1]);
    done = done || (space && word);
    word = !space;
    odd = !odd;
    const bool units = utf16_ || (fresh_ && got >= 2 && MarkOf16(to));
    if ((done && !(units && odd)) || got == n || !in.good()) break;
    if (!Byte(in, to + got)) {
      ended_ = in.good();  // else a failure, which badbit tells
      break;
    }
    ++got;
  }
  return Took(to, got);
}

// What the n bytes taken at b leave for the next ones: whether the last is a word's, and whether
// the count so far is odd.
std::size_t Blocks::Took(const char* b, std::size_t n) {
  if (n != 0) {
    word_ = !bytes::IsSpace(b[n - 1]);
    odd_ = odd_ != (n % 2 != 0);
  }
  return n;
}

// A stream that starts with a UTF-16 mark is read into raw_ from then on, and each block reaches
// buf_ in UTF-8.
std::span<const char> Blocks::Read(std::istream& in) {
  if (buf_ == nullptr) {
    failed_ = no_room_ = true;
    errno_ = ENOMEM;
    return {};
  }
  char* const data = buf_.get() + kFront;  // where a block's text starts
  for (;;) {
    char* const to = utf16_ ? raw_.get() : data;
    std::size_t got = Take(in, to, block_);
    // What may be a mark's start waits for the rest of it: only then is the encoding known.
    while (fresh_ && got > 0 && got < 3 && MarkStart(to, got) && !in.bad()) {
      const std::size_t more = Take(in, to + got, block_ - got);
      if (more == 0) break;
      got += more;
    }
    failed_ = in.bad();
    if (failed_) {
      errno_ = errno;
      return {data, 0};
    }
    const bool ended = got == 0;  // at the end of the data
    std::size_t skip = 0;         // bytes of a UTF-8 mark
    if (fresh_) {
      fresh_ = false;
      if (got >= 2 && MarkOf16(data)) {
        raw_ = Room(block_);
        if (raw_ == nullptr) {
          failed_ = no_room_ = true;
          errno_ = ENOMEM;
          return {data, 0};
        }
        utf16_.emplace(data[0] == '\xFE' ? Utf16::Order::kBig : Utf16::Order::kLittle, ascii_);
        got -= 2;
        std::memcpy(raw_.get(), data + 2, got);
      } else if (got >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
        skip = 3;
      }
    }
    std::size_t n = got;  // bytes of UTF-8 at data
    if (utf16_) n = !ended ? utf16_->Convert(raw_.get(), got, data) : utf16_->Finish(data);
    if (n != skip || ended) return {data + skip, n - skip};
  }
}

}  // namespace maxelem
