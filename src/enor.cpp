// Enor: the hot loop that decodes a group of words at a time, the byte-at-a-time reader for what
// that loop leaves, the line count, the messages and their codes.
#include <maxelem/enor.h>

#include <algorithm>  // std::min
#include <array>
#include <bit>  // std::countr_zero
#include <cerrno>
#include <cstdlib>  // std::abort
#include <cstring>  // std::memcpy, std::strcmp
#include <filesystem>
#include <new>  // std::bad_alloc
#include <span>
#include <system_error>  // std::generic_category, for the system's reason
#include <utility>

#include "convert.h"
#include "load.h"
#include "source.h"
#include "utf16.h"

namespace maxelem {
namespace {

// The kernels read before and after the text, within the slack that Blocks leaves around it.
static_assert(Blocks::kFront >= convert::kReadBefore, "the converters read before a word's end");
static_assert(Blocks::kBack >= convert::kReadAfter, "the converters read past the last word's end");
static_assert(Blocks::kBack >= scan::kReadPast, "the kernels read whole chunks past the text");
// Bytes of a bad word that a message shows.
constexpr std::uint64_t kShown = 40;
using maxelem::convert::kMinMagnitude;

using bytes::IsDigit;
using bytes::IsSpace;

// Appends a byte of a word as a message shows it: printable ASCII as it is, any other byte as
// \xHH, so that a file can never send control sequences to the user's terminal.
void AppendShown(std::string& s, char c) {
  const auto b = static_cast<unsigned char>(c);
  if (b >= 0x20 && b <= 0x7E) {
    s += c;
  } else {
    static constexpr char kHex[] = "0123456789abcdef";
    s += "\\x";
    s += kHex[b >> 4];
    s += kHex[b & 0xF];
  }
}

// A file's name as a message shows it, with the same escapes as a word's bytes.
std::string Shown(const std::string& name) {
  std::string s;
  for (const char c : name) AppendShown(s, c);
  return s;
}

// A path's name in UTF-8: on Windows, from its wide form, an unpaired surrogate as U+FFFD;
// elsewhere its bytes as they are.
std::string Utf8(const std::filesystem::path& file) {
#ifdef _WIN32
  const std::wstring& wide = file.native();
  static_assert(sizeof(wchar_t) == 2, "Windows' wide names are UTF-16");
  const std::size_t n = wide.size() * 2;
  std::string s(Utf16::Room(n), '\0');
  Utf16 utf16(Utf16::Order::kLittle);  // as Windows keeps them on every processor it runs on
  std::size_t got = utf16.Convert(reinterpret_cast<const char*>(wide.data()), n, s.data());
  got += utf16.Finish(s.data() + got);
  s.resize(got);
  return s;
#else
  return file.native();
#endif
}

// Opens `file` by either form of its name, with errno 0 unless the open set it. Binary, since in
// text mode the Windows runtime ends the data at a Ctrl-Z byte and drops the rest of the file
// unseen. Text mode would change nothing else: CR is whitespace anyway.
template <class Name>
void OpenBinary(std::ifstream& file, const Name& name) {
  errno = 0;
  file.open(name, std::ios::binary);
}

// n in decimal. Not std::to_string, whose table GCC makes a unique symbol (STB_GNU_UNIQUE), which
// would keep a shared object that links the library loaded after dlclose.
std::string Decimal(std::uint64_t n) {
  char digits[20];
  char* const stop = digits + sizeof digits;
  char* d = stop;
  do {
    *--d = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  return {d, stop};
}

// ": reason" for a system error number, or nothing when the system gave none.
std::string Reason(int errnum) {
  return errnum != 0 ? ": " + std::generic_category().message(errnum) : std::string();
}

// A word's failure as Error shows it; null for a value that is not one of errc's.
const char* Message(int e) noexcept {
  switch (static_cast<errc>(e)) {
    case errc::not_an_integer:
      return "not an integer";
    case errc::out_of_range:
      return "out of range";
  }
  return nullptr;
}

// The category of errc, whose messages are those that Error shows. Each object that links the
// static library has one of its own, so a category is known as errc's by its name: a code of
// any of them meets the conditions of errc made in any other.
class Category final : public std::error_category {
 public:
  const char* name() const noexcept override { return "maxelem"; }
  std::string message(int e) const override {
    const char* const m = Message(e);
    return m != nullptr ? m : "unknown error";
  }
  std::error_condition default_error_condition(int e) const noexcept override {
    switch (static_cast<errc>(e)) {
      case errc::not_an_integer:
        return std::errc::invalid_argument;
      case errc::out_of_range:
        return std::errc::result_out_of_range;
    }
    return {e, *this};
  }
  // A code of any errc category against a condition of this one.
  bool equivalent(const std::error_code& code, int condition) const noexcept override {
    return code.value() == condition && Ours(code.category());
  }
  // A code of this category against a condition of any errc category, or of the standard's.
  bool equivalent(int code, const std::error_condition& condition) const noexcept override {
    return (code == condition.value() && Ours(condition.category())) ||
           default_error_condition(code) == condition;
  }

 private:
  bool Ours(const std::error_category& c) const noexcept {
    return c == *this || std::strcmp(c.name(), name()) == 0;
  }
};

// Line feeds in [a, b). The inner count fits in 8 bits and runs over a multiple of 16 bytes, so
// that compilers turn it into vector code with byte lanes and no byte-at-a-time tail.
std::uint64_t CountLineFeeds(const char* a, const char* b) {
  std::uint64_t n = 0;
  while (a != b) {
    const char* const stop = b - a > 240 ? a + 240 : b;
    std::uint8_t m = 0;
    for (; a != stop; ++a) m = static_cast<std::uint8_t>(m + (*a == bytes::kLineFeed ? 1 : 0));
    n += m;
  }
  return n;
}

// Runs of bytes that leave a word's verdict as it is, for the byte-at-a-time reader, taken 8
// bytes at a time: zeros, while its value is still 0, and digits, once it is out of range. Each
// returns the end of the run that starts at s, or e.
using bytes::kZeros8;

const char* SkipZeros(const char* s, const char* e) {
  // 32 bytes a round while all are zeros, and then the round that finds the run's end.
  while (e - s >= 32 && ((Load8(s) ^ kZeros8) | (Load8(s + 8) ^ kZeros8) |
                         (Load8(s + 16) ^ kZeros8) | (Load8(s + 24) ^ kZeros8)) == 0) {
    s += 32;
  }
  for (; e - s >= 8; s += 8) {
    const std::uint64_t other = Load8(s) ^ kZeros8;  // nonzero in the bytes not '0'
    if (other != 0) return s + std::countr_zero(other) / 8;
  }
  while (s != e && *s == bytes::kZero) ++s;
  return s;
}

static_assert((bytes::kZero & 0xF) == 0, "a digit xor kZero is its value, as SkipDigits takes it");

const char* SkipDigits(const char* s, const char* e) {
  for (; e - s >= 8; s += 8) {
    // A byte's digit less '0' is at most 9, and only a byte over 9 gets its top bit from the sum
    // or from itself; no byte's sum carries into the next.
    const std::uint64_t d = Load8(s) ^ kZeros8;
    const std::uint64_t other = (((d & 0x7F7F7F7F7F7F7F7F) + 0x7676767676767676) | d) &
                                0x8080808080808080;  // the top bit of each byte not a digit
    if (other != 0) return s + std::countr_zero(other) / 8;
  }
  while (s != e && IsDigit(*s)) ++s;
  return s;
}

}  // namespace

static_assert(MAXELEM_VERSION_MAJOR == 2,
              "the interface's inline namespace is the major version's");

const std::error_category& v2::category() noexcept {
  static const Category c;
  return c;
}

const int Enor::kNone = 0;

template <class Way>
Enor::Source::Source(const std::string& shown, const Way& way)
    : name(Shown(shown)), chosen(maxelem::scan::Active()) {
  way(*this);
}

// Without exceptions, a source that could not be allocated is null: the enumerator then has
// NoRoom's, ended with the code of memory.
template <class Way>
Enor::Opened Enor::Source::Start(const std::string& shown, const Way& way) {
  Source* s = new Source(shown, way);
#if !MAXELEM_EXCEPTIONS
  if (s == nullptr) s = NoRoom();
#endif
  return {s, &s->akt};
}

// A stream, read a block at a time as `mode` says.
void Enor::Source::ReadStream(std::istream& stream, Blocks::Mode mode) {
  blocks.emplace(enor::kBlock, mode, chosen.ascii);
  in = &stream;
}

// The caller's text in UTF-8, after its mark if any: read in place (RefillInPlace).
void Enor::Source::ReadInPlace(std::string_view t) {
  if (t.substr(0, 3) == "\xEF\xBB\xBF") t.remove_prefix(3);
  in_place = true;
  text = text_first = t.data();
  text_end = t.data() + t.size();
}

// A file that the source opened, or, if it could not, why: the open's errno.
void Enor::Source::ReadFile(int errnum) {
  if (file.is_open()) {
    ReadStream(file, Blocks::Mode::kWhole);
  } else {
    FailFile("cannot open file", errnum);
  }
}

// The ways in: each is Start with its own piece, how its bytes are got.
Enor::Opened Enor::Open(const std::string& filename) {
  return Source::Start(filename, [&](Source& s) {
    OpenBinary(s.file, filename);
    s.ReadFile(errno);
  });
}
Enor::Opened Enor::OpenPath(const PathChar* name, std::size_t size) {
  const std::filesystem::path path(std::basic_string<PathChar>(name, size));
  return Source::Start(Utf8(path), [&](Source& s) {
    OpenBinary(s.file, path);
    s.ReadFile(errno);
  });
}
// A stream that failed before is not read: what it holds from there is unknown, and taking it
// for the end would report a failure as a clean end. What has arrived of it is read, so that a
// pipe's, a socket's or a terminal's values come out as they arrive.
Enor::Opened Enor::Open(std::istream& in, const std::string& name) {
  return Source::Start(name, [&](Source& s) {
    if (in.fail()) {
      s.FailFile("read error", 0);
    } else {
      s.ReadStream(in, Blocks::Mode::kArrived);
    }
  });
}
// The caller's text: UTF-16, which must be turned into UTF-8 anyway, through a stream over it,
// as any stream's; UTF-8 in place.
Enor::Opened Enor::Open(std::string_view text, const std::string& name) {
  return Source::Start(name, [&](Source& s) {
    if (text.size() >= 2 && (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF")) {
      s.ReadStream(s.text_in.emplace(&s.text_buf.emplace(text)), Blocks::Mode::kWhole);
    } else {
      s.ReadInPlace(text);
    }
  });
}

#if MAXELEM_EXCEPTIONS
void Enor::Delete(Source* s) noexcept { delete s; }

// Whatever throws ends the enumeration before it goes on to the caller, so that no value comes
// after it and Code and Error say that it failed.
Enor::Step Enor::Advance(Source* s, const int* at) {
  if (s == nullptr) return {at, at, true, false};
  try {
    return s->Advance(at);
  } catch (const std::bad_alloc&) {
    s->Interrupt(std::errc::not_enough_memory, "out of memory");
  } catch (...) {
    s->Interrupt(std::errc::io_error, "read error");
  }
  s->LetGo();
  return {&s->akt, &s->akt, true, true};
}
#else
void Enor::Delete(Source* s) noexcept {
  if (s != Source::NoRoom()) delete s;
}

// Nothing throws. An ended source, NoRoom's among them, which is shared, is only read.
Enor::Step Enor::Advance(Source* s, const int* at) {
  if (s == nullptr) return {at, at, true, false};
  return s->Advance(at);
}

// The source of every enumerator whose own could not be allocated: ended, with the code and
// message of memory, which need no allocation, and never written.
Enor::Source* Enor::Source::NoRoom() noexcept {
  static Source none({}, [](Source& s) {
    s.end = true;
    s.err = "out of memory";
    s.code = std::make_error_code(std::errc::not_enough_memory);
  });
  return &none;
}
#endif

// Once the enumeration has ended: closes the file, forgets the caller's stream or text, and frees
// the buffers, which nothing reads any more.
void Enor::Source::LetGo() noexcept {
  in = nullptr;
  in_place = false;
  file.close();
  text_in.reset();
  text_buf.reset();
  blocks.reset();
  p = pend = lines.counted = nullptr;
}

#if MAXELEM_EXCEPTIONS
void Enor::Rethrow(Source* s) { std::rethrow_exception(std::exchange(s->thrown, nullptr)); }

void Enor::Source::Interrupt(std::errc why, const char* what) noexcept {
  thrown = std::current_exception();
  end = true;
  word = false;
  if (!code) code = std::make_error_code(why);
  if (!err.empty()) return;
  // The message in full if memory allows, else its short form, which needs none.
  const char* const m = Message(code.value());
  const char* const shown = m != nullptr && code.category() == category() ? m : what;
  try {
    std::string full = name;
    if (line != 0) full.append(":").append(Decimal(line));
    err = full.append(": ").append(shown);
  } catch (...) {
    try {
      err = shown;
    } catch (...) {  // Error stays empty; Code is set
    }
  }
}
#else
void Enor::Rethrow(Source*) { std::abort(); }  // Advance never says that a step threw
#endif

// A moved-from enumerator has no source: it ended cleanly, as far as it can say.
const std::string& Enor::ErrorOf(const Source* s) noexcept {
  static const std::string kClean;
  return s != nullptr ? s->err : kClean;
}
std::error_code Enor::CodeOf(const Source* s) noexcept {
  return s != nullptr ? s->code : std::error_code();
}
std::uint64_t Enor::LineOf(const Source* s) noexcept { return s != nullptr ? s->line : 0; }

// Next has handed out all that Decode found: decodes more, or deals with what Decode cannot
// take (the block's end, a word for ReadWord), one step at a time. `at` is the current value.
Enor::Step Enor::Source::Advance(const int* at) {
  if (end) return {&akt, &akt, true, false};
  akt = *at;  // kept, since Decode writes over vals, and at the end the value stays
  for (;;) {
    if (!word) {
      const Decoded d = Decode();
      word = d.stop == Stop::kWord;  // then ReadWord's, once the values before it are out
      if (d.count > 0) return {vals.data(), vals.data() + d.count - 1, false, false};
      if (d.stop == Stop::kEnd) {
        if (Refill()) continue;
        end = true;
        LetGo();
        return {&akt, &akt, true, false};
      }
    }
    word = false;
    ReadWord();  // sets akt, or ends the enumeration at a failure
    if (end) LetGo();
    return {&akt, &akt, end, false};
  }
}

// The hot loop: turns the words ahead of p into values, a group of text at a time, and stops at
// anything else, leaving p at the end of the block or at the start of a word for ReadWord. p is
// at the start of the data, or at or after whitespace.
//
// No word waits for the one before it: the kernel finds and checks the group's word edges, so each
// word is converted from its own two edges, and the processor overlaps many conversions. Left to
// ReadWord: a word across the block's end, one longer than a group or with 64 bytes or more past
// its group (mostly leading zeros, if valid), and a bad or out-of-range word, which ends it all.
//
// Each group starts where the last one's words were all taken, at the start of a word that runs
// past it with fewer than 64 bytes in it (those bytes alone are scanned again), or right after a
// word that ReadWord took, after which nothing was scanned yet. A bad word's group is scanned
// again from the word on, once, just before the enumeration ends.
Enor::Source::Decoded Enor::Source::Decode() {
  std::array<std::uint32_t, scan::kEdgeRoom> edge;
  int* const values = vals.data();
  for (;;) {
    const char* const base = p;
    const auto limit = std::min(static_cast<std::size_t>(pend - base), scan::kGroup);
    if (limit == 0) return {0, Stop::kEnd};
    MAXELEM_EXPECTS(lines.counted == base);  // the kernel counts from base on
    const maxelem::scan::Found found = chosen.find(base, limit, edge.data());
    // Edges pair up: a word's start, then its end.
    const std::size_t words = found.edges / 2;
    const std::size_t got = chosen.convert(base, edge.data(), words, values, widest);
    const std::uint32_t* const q = edge.data() + 2 * got;
    // A word the converter refused is ReadWord's, once the values before it are out.
    if (got != words) {
      p = base + *q;  // its line feeds are counted from base when needed
      return {got, Stop::kWord};
    }
    lines.before += found.lines;
    if (found.edges % 2 != 0) {  // a word that runs past the group, or a bad one
      p = lines.counted = base + *q;
      // A word with 64 bytes or more in the group is ReadWord's at once, rather than scanned
      // again: if valid, it is mostly leading zeros, which that reader takes faster.
      if (limit - *q >= 64) return {got, Stop::kWord};
      // From its start, a new group may hold all of it, unless it already started this one.
      if (got > 0) return {got, Stop::kMore};
      if (*q == 0) return {0, Stop::kWord};
      continue;
    }
    p = lines.counted = base + limit;
    if (got > 0) return {got, Stop::kMore};
  }
}

// Reads the word at p, across block reads, keeping only what its verdict and its message need, so
// that a word of any length takes constant memory. Runs that change nothing but the bytes shown go
// 8 bytes at a time (SkipZeros, SkipDigits), the rest one at a time.
void Enor::Source::ReadWord() {
  const std::uint64_t at = lines.At(p);
  std::array<char, kShown> head;  // the word's first bytes, for its message
  std::uint64_t len = 0;          // bytes of the word read
  std::uint64_t v = 0;
  bool neg = false;
  bool digits = false;
  bool bad = false;
  bool big = false;
  bool ended = false;  // at the whitespace after the word
  // A bad word is read up to one byte past those shown, which tells whether it is longer: the
  // verdict and the message are then settled.
  while (!ended && !(bad && len > kShown) && (p != pend || Refill())) {
    // The block's part of the word, from locals that no call can change.
    const char* s = p;
    const char* const e = pend;
    while (s != e) {
      if (bad) {
        if (len > kShown) break;
      } else if (v == 0 || big) {
        const char* const q = big ? SkipDigits(s, e) : SkipZeros(s, e);
        const auto n = static_cast<std::size_t>(q - s);
        if (len < kShown) {
          const auto from = static_cast<std::size_t>(len);
          std::memcpy(head.data() + from, s, std::min(n, head.size() - from));
        }
        digits = digits || n != 0;
        len += n;
        s = q;
        if (s == e) break;
      }
      const char c = *s;
      if (IsSpace(c)) {
        ended = true;
        break;
      }
      if (len < kShown) head[static_cast<std::size_t>(len)] = c;
      ++len;
      ++s;
      if (IsDigit(c)) {
        digits = true;
        if (!big) {
          v = v * 10 + static_cast<unsigned>(c - bytes::kZero);
          big = v > kMinMagnitude;
        }
      } else if (len == 1 && bytes::IsSign(c)) {
        neg = c == bytes::kMinus;
      } else {
        bad = true;
      }
    }
    // A word holds no line feed: its bytes need no count.
    p = lines.counted = s;
  }
  if (!err.empty()) {
    end = true;  // a read failed inside the word
  } else if (!bad && digits && !big && v <= kMinMagnitude - static_cast<unsigned>(!neg)) {
    akt = maxelem::convert::ToInt(static_cast<unsigned>(neg), v);
  } else {
    Fail(at, bad || !digits ? errc::not_an_integer : errc::out_of_range,
         {head.data(), static_cast<std::size_t>(std::min(len, kShown))}, len > kShown);
  }
}

std::uint64_t Enor::Source::LineCount::At(const char* x) {
  MAXELEM_EXPECTS(x >= counted);
  before += CountLineFeeds(counted, x);
  counted = x;
  return before + 1;
}

// The code, the line and the end first, and then the message, which allocates: should that
// throw, the enumeration has ended with them.
void Enor::Source::Fail(std::uint64_t at, errc why, std::string_view head, bool more) {
  code = make_error_code(why);
  line = at;
  end = true;
  std::string shown;
  for (const char c : head) AppendShown(shown, c);
  if (more) shown += "...";
  err = name + ":" + Decimal(at) + ": " + Message(static_cast<int>(why)) + ": '" + shown + "'";
}

// A file that cannot be opened or read: the system's error, or an input/output error where the
// system gave none, so that a failure never has an empty code.
void Enor::Source::FailFile(const char* what, int errnum) {
  in = nullptr;  // nothing more is read from it
  code = errnum != 0 ? std::error_code(errnum, std::generic_category())
                     : std::make_error_code(std::errc::io_error);
  err = name + ": " + what + Reason(errnum);
}

// Moves on to the next block's text. Returns false at the end of the data, and on a failure,
// which err then holds.
bool Enor::Source::Refill() {
  if (in_place) return RefillInPlace();
  if (in == nullptr) return false;         // err says why
  MAXELEM_EXPECTS(lines.counted == pend);  // the block's line feeds are all counted
  const std::span<const char> got = blocks->Read(*in);
  if (blocks->NoRoom()) {
    in = nullptr;
    code = std::make_error_code(std::errc::not_enough_memory);
    err = name + ": out of memory";
    return false;
  }
  if (blocks->Failed()) {
    FailFile("read error", blocks->Errno());
    return false;
  }
  widest = 0;
  p = lines.counted = got.data();
  pend = p + got.size();
  return p != pend;
}

// The caller's text, a piece at a time (see `piece`): its first kPiece bytes copied, then the
// rest of each block in place, on a file's block edges, while more than kPiece bytes are left
// after it, then what is left copied. So a block in place has kPiece bytes of the text on either
// side of it.
bool Enor::Source::RefillInPlace() {
  MAXELEM_EXPECTS(lines.counted == pend);
  const auto left = static_cast<std::size_t>(text_end - text);
  if (left == 0) return false;
  const auto done = static_cast<std::size_t>(text - text_first);
  std::size_t n = left;
  bool copy = true;
  if (done == 0 && left > kPiece) {
    n = kPiece;
  } else if (left > 2 * kPiece) {
    n = std::min(enor::kBlock - done % enor::kBlock, left - kPiece);
    copy = false;
  }
  widest = 0;
  if (copy) {
    char* const at = piece.data() + Blocks::kFront;
    std::memcpy(at, text, n);
    p = at;
  } else {
    p = text;
  }
  lines.counted = p;
  pend = p + n;
  text += n;
  return true;
}

}  // namespace maxelem
