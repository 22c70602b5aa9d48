#include "enor.h"

#include <array>
#include <bit>  // std::countr_zero, std::endian
#include <cerrno>
#include <cstring>       // std::memcmp, std::memcpy
#include <system_error>  // std::generic_category, for the system's reason
#include <utility>

namespace {

// Past the block's data: one NUL sentinel, then slack for the 8-byte loads that start at or
// before it.
constexpr std::size_t kPad = 16;
// Bytes of a bad word that a message shows.
constexpr std::uint64_t kShown = 40;
// Magnitude of the most negative value; the most positive is one less.
constexpr std::uint64_t kLimit = std::uint64_t{1} << 31;

// Whitespace: blank, and tab, line feed, vertical tab, form feed, carriage return (9 to 13).
// A table, since the hot loop asks this of the bytes before and after every word.
constexpr auto kSpace = [] {
  std::array<bool, 256> t{};
  for (const char c : {' ', '\t', '\n', '\v', '\f', '\r'}) t[static_cast<unsigned char>(c)] = true;
  return t;
}();
bool IsSpace(char c) { return kSpace[static_cast<unsigned char>(c)]; }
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

// Line feeds in [a, b). The inner count fits in 8 bits and runs over a multiple of 16 bytes, so
// that compilers turn it into vector code with byte lanes and no byte-at-a-time tail.
std::uint64_t CountLf(const char* a, const char* b) {
  std::uint64_t n = 0;
  while (a != b) {
    const char* const stop = b - a > 240 ? a + 240 : b;
    std::uint8_t m = 0;
    for (; a != stop; ++a) m = static_cast<std::uint8_t>(m + (*a == '\n' ? 1 : 0));
    n += m;
  }
  return n;
}

// The 8 bytes at s as a word whose lowest byte is s[0], on any byte order.
std::uint64_t Load8(const char* s) {
  std::uint64_t w = 0;
  std::memcpy(&w, s, sizeof w);
  if constexpr (std::endian::native == std::endian::big) {
    w = ((w & 0x00FF00FF00FF00FF) << 8) | ((w >> 8) & 0x00FF00FF00FF00FF);
    w = ((w & 0x0000FFFF0000FFFF) << 16) | ((w >> 16) & 0x0000FFFF0000FFFF);
    w = (w << 32) | (w >> 32);
  }
  return w;
}

// How many of the word's bytes, from the lowest, are decimal digits: 0 to 8.
int DigitRun(std::uint64_t w) {
  const std::uint64_t x = w ^ 0x3030303030303030;  // digits become 0 to 9, nothing else does
  // The top bit of a byte is set when it is 10 or more. A byte of 0x80 or more may carry into
  // the next one up, but only past the first non-digit, which is all that counts.
  const std::uint64_t bad = (x | (x + 0x7676767676767676)) & 0x8080808080808080;
  return std::countr_zero(bad) >> 3;
}

// The value of the lowest n digits of w, 1 <= n <= 8, with three multiplies: the digits move to
// the top, zeros fill in below as leading zeros, then pairs, fours and eights of digits combine.
std::uint64_t Digits(std::uint64_t w, int n) {
  w = (w & 0x0F0F0F0F0F0F0F0F) << (8 * (8 - n));
  w = w * 10 + (w >> 8);
  w = ((w & 0x000000FF000000FF) * (100 + (1000000ULL << 32)) +
       ((w >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32))) >>
      32;
  return w;
}

// v, negated when neg, as an int; with a mask rather than a branch, since signs come at random.
int ToInt(bool neg, std::uint64_t v) {
  const std::uint32_t mask = 0u - static_cast<std::uint32_t>(neg);
  return static_cast<int>((static_cast<std::uint32_t>(v) ^ mask) - mask);
}

}  // namespace

// buf has room for a block of UTF-16 in UTF-8.
Enor::Enor(std::string filename) : name(std::move(filename)), buf(Utf16::Room(kBlock) + kPad) {
  errno = 0;
  // Binary, since in text mode the Windows runtime ends the data at a Ctrl-Z byte and drops the
  // rest of the file unseen. Text mode would change nothing else: CR is whitespace anyway.
  file.open(name, std::ios::binary);
  if (!file.is_open()) err = name + ": cannot open file" + Reason(errno);
  p = pend = counted = buf.data();
}

Enor::~Enor() { file.close(); }

// Next has handed out all that Decode found: decodes more, or deals with what Decode cannot
// take (the block's end, a word for ReadWord), one step at a time.
void Enor::Advance() {
  if (end) return;
  for (;;) {
    head = 0;
    count = Decode();
    if (count > 0) {
      akt = vals[head++];
      return;
    }
    if (p != pend) {
      ReadWord();  // sets akt, or ends the enumeration at a failure
      return;
    }
    if (!Refill()) {
      end = true;
      return;
    }
  }
}

// The hot loop: turns the common words ahead of p into values, up to a batch of them, and stops
// at anything else, leaving p at the end of the block or at the start of a word for ReadWord.
// It is a loop of its own, not a call per value, so that its state and constants stay in
// registers. A common word is a sign and at most ten digits, then whitespace inside the block; it
// takes one or two 8-byte loads and no per-digit branch, since the digits are found with masks
// and converted with multiplies, and the byte after them comes out of the same loads. The NUL
// sentinel at pend is neither whitespace nor a digit, so no scan here needs a bounds check, and
// lines are counted only on the way to a message or a new block.
std::size_t Enor::Decode() {
  const char* q = p;
  std::size_t k = 0;
  while (k < kBatch) {
    while (IsSpace(*q)) ++q;
    const bool neg = *q == '-';
    const char* const s = q + static_cast<int>(neg || *q == '+');
    const std::uint64_t w = Load8(s);
    int n = DigitRun(w);
    std::uint64_t v = 0;
    char after = '\0';
    if (n == 8) {
      // Up to two more digits, n2 of them, in the next word: as with Digits, they move to the
      // top of a 16-bit field, below them zeros.
      static constexpr std::uint64_t kPow10[] = {1, 10, 100};
      const std::uint64_t w2 = Load8(s + 8);
      const int n2 = DigitRun(w2);
      if (n2 > 2) break;  // more than ten digits
      const std::uint64_t t = ((w2 & 0x0F0F) << (8 * (2 - n2))) & 0xFFFF;
      v = Digits(w, 8) * kPow10[n2] + (t & 0xFF) * 10 + (t >> 8);
      after = static_cast<char>(w2 >> (8 * n2));
      n += n2;
    } else if (n > 0) {
      v = Digits(w, n);
      after = static_cast<char>(w >> (8 * n));
    }
    // In range when v < kLimit, or v == kLimit with a minus. So "-0" fails this test too, and
    // ReadWord reads it instead.
    if (!IsSpace(after) || v - static_cast<unsigned>(neg) >= kLimit) break;
    vals[k++] = ToInt(neg, v);
    q = s + n + 1;  // the whitespace after the word is consumed with it
  }
  p = q;
  return k;
}

// Reads the word at p byte by byte, across block reads, keeping only what its verdict and its
// message need, so that a word of any length takes constant memory.
void Enor::ReadWord() {
  const std::uint64_t at = LineOf(p);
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

// The line of x, counting line feeds up to it. Lines are counted only on the way to a message or
// a new block, which keeps the hot loop free of them; each byte is counted once.
std::uint64_t Enor::LineOf(const char* x) {
  lines += CountLf(counted, x);
  counted = x;
  return lines + 1;
}

void Enor::Fail(std::uint64_t at, const char* what, const std::string& shown) {
  err = name + ":" + std::to_string(at) + ": " + what + ": '" + shown + "'";
  end = true;
}

// Reads the next block into buf. Returns false at the end of the data, and on a failure, which
// err then holds. The stream's read catches its buffer's failures and sets badbit, so no
// exception escapes. A file that starts with a UTF-16 mark is read into raw from then on, and
// each block reaches buf in UTF-8; one that gives no UTF-8 yet (a high surrogate waiting for its
// low half) is followed by the next, and the end of the data flushes what is left over.
bool Enor::Refill() {
  if (!file.is_open()) return false;  // err says why
  LineOf(pend);                       // count the block's line feeds before it goes
  char* const data = buf.data();      // where a block's data starts
  std::size_t n = 0;                  // bytes of data in the block
  std::size_t skip = 0;               // bytes of a UTF-8 byte-order mark to skip
  for (;;) {
    errno = 0;
    file.read(utf16 ? raw.data() : data, static_cast<std::streamsize>(kBlock));
    auto got = static_cast<std::size_t>(file.gcount());
    if (file.bad()) {
      err = name + ": read error" + Reason(errno);
      return false;
    }
    if (fresh) {
      fresh = false;
      if (got >= 2 &&
          (std::memcmp(data, "\xFF\xFE", 2) == 0 || std::memcmp(data, "\xFE\xFF", 2) == 0)) {
        utf16.emplace(data[0] == '\xFE' ? Utf16::Order::kBig : Utf16::Order::kLittle);
        raw.resize(kBlock);
        got -= 2;
        std::memcpy(raw.data(), data + 2, got);
      } else if (got >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
        skip = 3;
      }
    }
    if (!utf16) {
      n = got;
      break;
    }
    n = got != 0 ? utf16->Convert(raw.data(), got, data) : utf16->Finish(data);
    if (n != 0 || got == 0) break;
  }
  data[n] = '\0';
  p = counted = data;
  pend = p + n;
  p += skip;
  return n != 0;
}
