#include "enor.h"

#include <cerrno>
#include <cstring>       // std::memcmp
#include <system_error>  // std::generic_category, for the system's reason
#include <utility>

namespace {

// Past the block's data: one NUL sentinel, then slack for reads a few bytes ahead.
constexpr std::size_t kPad = 16;
// Bytes of a bad word that a message shows.
constexpr std::uint64_t kShown = 40;
// Magnitude of the most negative value; the most positive is one less.
constexpr std::uint64_t kLimit = std::uint64_t{1} << 31;

// Whitespace: blank, and tab, line feed, vertical tab, form feed, carriage return (9 to 13).
bool IsSpace(char c) { return c == ' ' || static_cast<unsigned char>(c - '\t') < 5; }
bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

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

// ": reason" for a system error number, or nothing when the system gave none.
std::string Reason(int errnum) {
  return errnum != 0 ? ": " + std::generic_category().message(errnum) : std::string();
}

int ToInt(bool neg, std::uint64_t v) {
  const auto s = static_cast<std::int64_t>(v);
  return static_cast<int>(neg ? -s : s);
}

}  // namespace

Enor::Enor(std::string filename) : name(std::move(filename)), buf(kBlock + kPad) {
  errno = 0;
  file.open(name);
  if (!file.is_open()) err = name + ": cannot open file" + Reason(errno);
  p = pend = buf.data();
}

Enor::~Enor() { file.close(); }

void Enor::First() { Next(); }

// The common word, a sign and at most ten digits that end inside the block, is read here in one
// pass. Everything else (a word that reaches the block's end, long runs of leading zeros, words
// that are not integers or are out of range) goes to ReadWord, so that this loop stays short.
void Enor::Next() {
  if (end) return;
  for (;;) {
    // The sentinel at pend is not whitespace, so this loop needs no bounds check.
    while (IsSpace(*p)) {
      line += static_cast<unsigned>(*p == '\n');
      ++p;
    }
    if (p != pend) break;
    if (!Refill()) {
      end = true;
      return;
    }
  }
  const char* q = p;
  const bool neg = *q == '-';
  if (neg || *q == '+') ++q;
  const char* const digits = q;
  std::uint64_t v = 0;
  while (IsDigit(*q) && q - digits < 10) v = v * 10 + static_cast<unsigned>(*q++ - '0');
  // The sentinel is not whitespace either: a word that reaches pend takes the slow path.
  if (q != digits && IsSpace(*q) && v <= kLimit - static_cast<unsigned>(!neg)) {
    akt = ToInt(neg, v);
    p = q;
    return;
  }
  ReadWord();
}

// Reads the word at p byte by byte, across block reads, keeping only what its verdict and its
// message need, so that a word of any length takes constant memory.
void Enor::ReadWord() {
  const std::uint64_t at = line;
  std::string shown;
  std::uint64_t len = 0;
  std::uint64_t v = 0;
  bool neg = false;
  bool digits = false;
  bool bad = false;
  bool big = false;
  for (;;) {
    if (p == pend && !Refill()) break;
    const char c = *p;
    if (IsSpace(c)) break;
    if (len == kShown) {
      shown += "...";
      if (bad) break;  // the verdict and the message are settled: read no further
    }
    if (len < kShown) AppendShown(shown, c);
    ++len;
    ++p;
    if (IsDigit(c)) {
      digits = true;
      if (!big) {
        v = v * 10 + static_cast<unsigned>(c - '0');
        big = v > kLimit;
      }
    } else if (len == 1 && (c == '-' || c == '+')) {
      neg = c == '-';
    } else {
      bad = true;
    }
  }
  if (!err.empty()) {
    end = true;  // a read failed inside the word
  } else if (bad || !digits) {
    Fail(at, "not an integer", shown);
  } else if (big || v > kLimit - static_cast<unsigned>(!neg)) {
    Fail(at, "out of range", shown);
  } else {
    akt = ToInt(neg, v);
  }
}

void Enor::Fail(std::uint64_t at, const char* what, const std::string& shown) {
  err = name + ":" + std::to_string(at) + ": " + what + ": '" + shown + "'";
  end = true;
}

// Reads the next block into buf. Returns false at the end of the data, and on a failure, which
// err then holds. The stream's read catches its buffer's failures and sets badbit, so no
// exception escapes.
bool Enor::Refill() {
  if (!file.is_open()) return false;  // err says why
  errno = 0;
  file.read(buf.data(), static_cast<std::streamsize>(kBlock));
  const auto n = static_cast<std::size_t>(file.gcount());
  if (file.bad()) {
    err = name + ": read error" + Reason(errno);
    return false;
  }
  buf[n] = '\0';
  p = buf.data();
  pend = p + n;
  if (fresh) {
    fresh = false;
    if (n >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3;  // UTF-8 byte-order mark
  }
  return n != 0;
}
