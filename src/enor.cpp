#include "enor.h"

#include <algorithm>  // std::min
#include <array>
#include <cerrno>
#include <cstring>       // std::memcmp, std::memcpy
#include <system_error>  // std::generic_category, for the system's reason
#include <utility>

#include "load.h"

namespace {

// Slack around the block's data in buf: before it for the loads that end at a word's end, which
// reach 16 bytes back; after it for the kernels, which read whole 64-byte chunks and mask off
// what lies past the data.
constexpr std::size_t kFront = 16;
constexpr std::size_t kBack = 64;
// Bytes of a bad word that a message shows.
constexpr std::uint64_t kShown = 40;
// Magnitude of the most negative value; the most positive is one less.
constexpr std::uint64_t kLimit = std::uint64_t{1} << 31;

// Whitespace: blank, and tab, line feed, vertical tab, form feed, carriage return (9 to 13); for
// the byte-at-a-time reader.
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

// The value of the 8 digits in w, each a byte of 0 to 9, the first in its lowest byte, with three
// multiplies: pairs, fours and eights of digits combine.
std::uint64_t Eight(std::uint64_t w) {
  w = w * 10 + (w >> 8);
  return ((w & 0x000000FF000000FF) * (100 + (1000000ULL << 32)) +
          ((w >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32))) >>
         32;
}

// The value of the 4 digits in w, as in Eight, with two multiplies of 32 bits.
std::uint32_t Four(std::uint32_t w) {
  w = w * 10 + (w >> 8);
  return (w & 0xFF) * 100 + ((w >> 16) & 0xFF);
}

// For a word of n digits, n & 15 picks the bits to keep: of the 8 bytes before its end (the last
// eight digits), and of the 2 before those; in each kept byte the low four bits, a digit's value.
// A table, since the same masks made by shifts and compares became branches on the length,
// which mispredict on random lengths.
struct Keep {
  std::uint64_t low;
  std::uint64_t high;
};
constexpr auto kKeep = [] {
  std::array<Keep, 16> t{};
  for (std::size_t n = 1; n != 16; ++n) {
    t[n].low =
        (n >= 8 ? ~std::uint64_t{0} : ~std::uint64_t{0} << (64 - 8 * n)) & 0x0F0F0F0F0F0F0F0F;
    t[n].high = n >= 10 ? 0x0F0F : (n == 9 ? 0x0F00 : 0);
  }
  return t;
}();

// The values of the n decimal digits that end at e, for words of up to 4, 8 and 10 digits; any
// value for any other n. Aligned to the end, the last digits are always the same bytes, whatever
// n is, so there is no branch on the length: the bytes before the word are masked off as leading
// zeros. They read up to 16 bytes before e, which the buffer's slack keeps inside it. On 32-bit
// processors, where each 64-bit step takes several instructions, eight digits are two fours in
// 32-bit words.
std::uint32_t Value4(const char* e, std::size_t n) {
  return Four(Load4(e - 4) & static_cast<std::uint32_t>(kKeep[n & 15].low >> 32));
}

std::uint64_t Value8(const char* e, std::size_t n) {
  const std::uint64_t keep = kKeep[n & 15].low;
  if constexpr (sizeof(std::size_t) >= 8) {
    return Eight(Load8(e - 8) & keep);
  } else {
    return Four(Load4(e - 8) & static_cast<std::uint32_t>(keep)) * 10000 +
           Four(Load4(e - 4) & static_cast<std::uint32_t>(keep >> 32));
  }
}

std::uint64_t Value10(const char* e, std::size_t n) {
  // The 10th and 9th last digits, in the low and high byte: the low byte of two * 10 + (two >> 8)
  // is 10 * the 10th + the 9th, as in Eight.
  std::uint32_t two = 0;
  if constexpr (sizeof(std::size_t) >= 8) {
    two = static_cast<std::uint32_t>(Load8(e - 16) >> 48);
  } else {
    two = Load4(e - 12) >> 16;
  }
  two &= static_cast<std::uint32_t>(kKeep[n & 15].high);
  return std::uint64_t{(two * 10 + (two >> 8)) & 0xFF} * 100000000 + Value8(e, n);
}

// v, negated when neg is 1, as an int; with a mask rather than a branch, since signs come at
// random.
int ToInt(unsigned neg, std::uint64_t v) {
  const std::uint32_t mask = 0u - neg;
  return static_cast<int>((static_cast<std::uint32_t>(v) ^ mask) - mask);
}

// Converts the words of the edge pairs from q up to `pairs` into values[got] on, while each is a
// sign and 1 to `most` digits (4, 8 or 10) in range; returns the pair it stopped at. Called with
// a constant `most`, so that each copy has its own conversion only: the fewer the digits, the
// fewer the multiplies, and up to 8 digits a value is always in range.
inline const std::uint32_t* Take(const char* base, const std::uint32_t* q,
                                 const std::uint32_t* pairs, int* values, std::size_t& got,
                                 std::size_t most) {
  for (; q != pairs; q += 2) {
    const char* const s = base + q[0];
    const char* const e = base + q[1];
    const auto neg = static_cast<unsigned>(*s == '-');
    const unsigned sign = neg | static_cast<unsigned>(*s == '+');
    const std::size_t digits = static_cast<std::size_t>(e - s) - sign;
    std::uint64_t v = 0;
    if (most == 4) {
      v = Value4(e, digits);
      if (digits - 1 >= 4) break;
    } else if (most == 8) {
      v = Value8(e, digits);
      if (digits - 1 >= 8) break;
    } else {
      v = Value10(e, digits);
      // In range when v < kLimit, or v == kLimit with a minus.
      if (digits - 1 >= 10 || v >= kLimit + neg) break;
    }
    values[got++] = ToInt(neg, v);
  }
  return q;
}

}  // namespace

// buf has room for a block of UTF-16 in UTF-8, and slack on both sides.
Enor::Enor(std::string filename)
    : scan(scan::Active()), name(std::move(filename)), buf(kFront + Utf16::Room(kBlock) + kBack) {
  errno = 0;
  // Binary, since in text mode the Windows runtime ends the data at a Ctrl-Z byte and drops the
  // rest of the file unseen. Text mode would change nothing else: CR is whitespace anyway.
  file.open(name, std::ios::binary);
  if (!file.is_open()) err = name + ": cannot open file" + Reason(errno);
  p = pend = counted = buf.data() + kFront;
}

Enor::~Enor() { file.close(); }

// Next has handed out all that Decode found: decodes more, or deals with what Decode cannot
// take (the block's end, a word for ReadWord), one step at a time.
void Enor::Advance() {
  if (end) return;
  for (;;) {
    if (!refused) {
      head = 0;
      count = Decode();
      if (count > 0) {
        akt = vals[head++];
        return;
      }
    }
    if (p != pend) {
      refused = false;
      ReadWord();  // sets akt, or ends the enumeration at a failure
      return;
    }
    if (!Refill()) {
      end = true;
      return;
    }
  }
}

// The hot loop: turns the common words ahead of p into values, a group of text at a time, and
// stops at anything else, leaving p at the end of the block or at the start of a word for
// ReadWord. p is at the start of the data, or at or after whitespace.
//
// It is shaped so that no word waits for the one before it. The kernel finds the group's word
// edges with vector compares and bit operations, and checks its bytes, so each word is then
// converted from its own two edges alone, and the processor overlaps the conversions of many
// words. A common word is a sign and 1 to 10 digits in range, ending inside the block. Anything
// else (a bad word, a longer one, one across the block's end) goes to ReadWord, outside this
// loop.
std::size_t Enor::Decode() {
  std::array<std::uint32_t, scan::kGroup + 8> edge;  // and slack for the kernel's last stores
  int* const values = vals.data();
  for (;;) {
    const char* const base = p;
    const auto limit = std::min(static_cast<std::size_t>(pend - base), scan::kGroup);
    if (limit == 0) return 0;
    if (counted != base) LineOf(base);  // after ReadWord: the kernel counts from base on
    const scan::Found found = scan(base, limit, edge.data());

    // Edges pair up: a word's start, then its end. The words go to the loop for up to 4 digits,
    // 8 or 10, whichever the words before needed, and on to the next when one needs more: so a
    // file of short numbers takes the cheapest loop throughout, at the price of a mispredicted
    // branch or two per block for one of long ones.
    const std::uint32_t* q = edge.data();
    const std::uint32_t* const pairs = q + (found.edges & ~std::size_t{1});
    std::size_t got = 0;
    for (;;) {
      if (most == 4) {
        q = Take(base, q, pairs, values, got, 4);
      } else if (most == 8) {
        q = Take(base, q, pairs, values, got, 8);
      } else {
        q = Take(base, q, pairs, values, got, 10);
      }
      if (q == pairs || most == 10) break;
      most = most == 4 ? 8 : 10;
    }
    if (q != pairs) {  // a word the loop cannot take: ReadWord's, once the values before it are out
      p = base + *q;   // its line feeds are counted from base when needed
      refused = true;  // so that Advance does not scan the group again to find it
      return got;
    }
    lines += found.lines;
    if (found.edges % 2 != 0) {  // a word that runs past the group, or a bad one
      p = counted = base + *q;
      // From its start, a new group may hold all of it, unless it already started this one.
      if (got > 0 || *q == 0) return got;
      continue;
    }
    p = counted = base + limit;
    if (got > 0) return got;
  }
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
    akt = ToInt(static_cast<unsigned>(neg), v);
  }
}

// The line of x, counting line feeds up to it. The kernels count the line feeds of the groups
// they scan; this counts the rest (what ReadWord read, the way to a message's word), each byte
// once.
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
  LineOf(pend);                       // count the rest of the block's line feeds before it goes
  char* const data = buf.data() + kFront;  // where a block's data starts
  std::size_t n = 0;                       // bytes of data in the block
  std::size_t skip = 0;                    // bytes of a UTF-8 byte-order mark to skip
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
  most = 4;
  p = counted = data;
  pend = p + n;
  p += skip;
  return n != 0;
}
