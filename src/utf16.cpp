// Utf16: UTF-16 code units to UTF-8, a chunk at a time, with surrogate pairs and their halves
// kept across chunks.
#include "utf16.h"

#include <bit>  // std::endian
#include <cstring>

#include "load.h"

namespace maxelem {

namespace {

constexpr unsigned kReplacement = 0xFFFD;

// Stores the lowest 4 bytes of w at out, the lowest byte first, on any byte order.
void Store4(char* out, std::uint64_t w) {
  auto v = static_cast<std::uint32_t>(w);
  if constexpr (std::endian::native == std::endian::big) {
    v = ((v & 0x00FF00FF) << 8) | ((v >> 8) & 0x00FF00FF);
    v = (v << 16) | (v >> 16);
  }
  std::memcpy(out, &v, sizeof v);
}

// Writes the UTF-8 form of c, a code point below 0x10000, at out; returns the end of it.
char* PutBmp(unsigned c, char* out) {
  if (c < 0x80) {
    *out++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *out++ = static_cast<char>(0xC0 | (c >> 6));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out++ = static_cast<char>(0xE0 | (c >> 12));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

bool IsHigh(unsigned u) { return u - 0xD800 < 0x400; }
bool IsLow(unsigned u) { return u - 0xDC00 < 0x400; }

// Writes what the code unit u makes, given `high`, the high surrogate before it (0 when none),
// which it updates; returns the end of what it wrote.
char* PutUnit(unsigned u, unsigned& high, char* out) {
  if (high != 0) {
    const unsigned h = high;
    high = 0;
    if (IsLow(u)) {
      const unsigned c = 0x10000 + ((h - 0xD800) << 10) + (u - 0xDC00);
      *out++ = static_cast<char>(0xF0 | (c >> 18));
      *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
      return out;
    }
    out = PutBmp(kReplacement, out);  // the high surrogate had no low half
  }
  if (IsHigh(u)) {
    high = u;
    return out;
  }
  return PutBmp(IsLow(u) ? kReplacement : u, out);
}

}  // namespace

namespace utf16 {

// ASCII, four code units to an 8-byte word: a unit is ASCII when its high byte is 0 and its low
// byte below 0x80. The low bytes sit at the even places of the word in LE, at the odd ones in BE;
// shifted to the even places, they are packed into 4 bytes with two shifts.
std::size_t Portable(const char* in, std::size_t n, char* out, bool big) {
  const std::uint64_t mask = big ? 0x80FF80FF80FF80FF : 0xFF80FF80FF80FF80;
  const int shift = big ? 8 : 0;
  std::size_t units = 0;
  static_assert(2 * kGroupUnits == sizeof(std::uint64_t), "a group's units in a 64-bit word");
  for (; n - 2 * units >= 2 * kGroupUnits; units += kGroupUnits) {
    const std::uint64_t w = Load8(in + 2 * units);
    if ((w & mask) != 0) break;
    std::uint64_t x = w >> shift;
    x = (x | (x >> 8)) & 0x0000FFFF0000FFFF;
    Store4(out + units, x | (x >> 16));
  }
  return units;
}

}  // namespace utf16

std::size_t Utf16::Convert(const char* in, std::size_t n, char* out) {
  const auto* s = reinterpret_cast<const unsigned char*>(in);
  const unsigned char* const end = s + n;
  const int h = hi_;
  unsigned high = high_;
  char* o = out;
  if (odd_ && s != end) {
    const unsigned u = h == 0 ? (unsigned{odd_byte_} << 8) | *s : (unsigned{*s} << 8) | odd_byte_;
    odd_ = false;
    ++s;
    o = PutUnit(u, high, o);
  }
  const bool big = h == 0;
  while (end - s >= 2) {
    if (high == 0) {
      const std::size_t units = ascii_(reinterpret_cast<const char*>(s),
                                       static_cast<std::size_t>(end - s) & ~std::size_t{1}, o, big);
      s += 2 * units;
      o += units;
    }
    // Anything else, up to four code units at a time, then back to the ASCII loop.
    const unsigned char* const stop = end - s >= 8 ? s + 8 : end - ((end - s) & 1);
    for (; s != stop; s += 2) {
      o = PutUnit((unsigned{s[h]} << 8) | s[1 - h], high, o);
    }
  }
  if (s != end) {
    odd_ = true;
    odd_byte_ = *s;
  }
  high_ = high;
  return static_cast<std::size_t>(o - out);
}

std::size_t Utf16::Finish(char* out) {
  char* o = out;
  if (high_ != 0) o = PutBmp(kReplacement, o);
  if (odd_) o = PutBmp(kReplacement, o);
  high_ = 0;
  odd_ = false;
  return static_cast<std::size_t>(o - out);
}

}  // namespace maxelem
