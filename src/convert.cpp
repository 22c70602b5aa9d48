// The portable converter: a few multiplies per word, in plain C++ for every processor.
#include "convert.h"

#include "bytes.h"
#include "convert_ladder.h"
#include "load.h"

namespace maxelem::convert {
namespace {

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

// The values of the n decimal digits that end at e, for up to 4, 8 and 16 digits. Aligned to the
// end, with the bytes before the word masked off as leading zeros, so no branch on the length. On
// 32-bit processors eight digits are two fours in 32-bit words.
std::uint32_t Value4(const char* e, std::size_t n) {
  return Four(Load4(e - 4) & static_cast<std::uint32_t>(kDigitMasks[n & 31].low >> 32));
}

std::uint64_t Value8(const char* e, std::uint64_t keep) {
  if constexpr (sizeof(std::size_t) >= 8) {
    return Eight(Load8(e - 8) & keep);
  } else {
    return Four(Load4(e - 8) & static_cast<std::uint32_t>(keep)) * 10000 +
           Four(Load4(e - 4) & static_cast<std::uint32_t>(keep >> 32));
  }
}

std::uint64_t Value16(const char* e, std::size_t n) {
  const DigitMasks& keep = kDigitMasks[n & 31];
  return Value8(e - 8, keep.high) * 100000000 + Value8(e, keep.low);
}

// Whether the r bytes before b are all zeros: a long word's digits before its last 16. Eight at a
// time from b back; the last load reads up to 8 bytes before them, masked off.
bool AllZeros(const char* b, std::size_t r) {
  for (; r > 8; r -= 8, b -= 8) {
    if (Load8(b - 8) != bytes::kZeros8) return false;
  }
  // The last r bytes of the eight are its top ones; none for r = 0.
  const std::uint64_t tail = r == 0 ? 0 : ~std::uint64_t{0} << (64 - 8 * r);
  return ((Load8(b - 8) ^ bytes::kZeros8) & tail) == 0;
}

// Words while each is a sign and 1 to `most` digits (4, 8; always in range), at most 16 bytes in
// range (16), or in range whatever its length (32). Called with a constant `most`, so that each
// copy has its own conversion only.
inline const std::uint32_t* Take(const char* p, const std::uint32_t* q, const std::uint32_t* end,
                                 int*& values, unsigned most) {
  for (; q != end; q += 2) {
    const char* const s = p + q[0];
    const char* const e = p + q[1];
    const auto neg = static_cast<unsigned>(*s == bytes::kMinus);
    const unsigned sign = neg | static_cast<unsigned>(*s == bytes::kPlus);
    const auto n = static_cast<std::size_t>(e - s);
    const std::size_t digits = n - sign;
    if (most == 4) {
      const std::uint32_t v = Value4(e, digits);
      if (digits - 1 >= 4) break;
      *values++ = ToInt(neg, v);
    } else if (most == 8) {
      const std::uint64_t v = Value8(e, kDigitMasks[digits & 31].low);
      if (digits - 1 >= 8) break;
      *values++ = ToInt(neg, v);
    } else if (most == 16) {
      const std::int64_t v = Signed(neg, Value16(e, digits));
      if (n - 1 >= 16 || v != static_cast<int>(v)) break;
      *values++ = static_cast<int>(v);
    } else {
      // The last 16 digits give the value; any before them must be zeros.
      const std::size_t last = digits < 16 ? digits : 16;
      const std::int64_t v = Signed(neg, Value16(e, last));
      if (v != static_cast<int>(v) || !AllZeros(e - 16, digits - last)) break;
      *values++ = static_cast<int>(v);
    }
  }
  return q;
}

// The portable loops, one Take for each length, for ByLength.
struct Loops {
  static constexpr std::ptrdiff_t kRound = 1;
  template <unsigned kMost>
  static const std::uint32_t* Up(const char* p, const std::uint32_t* q, const std::uint32_t* end,
                                 int*& values) {
    return Take(p, q, end, values, kMost);
  }
};

}  // namespace

std::size_t Portable(const char* p, const std::uint32_t* edges, std::size_t words, int* values,
                     unsigned& widest) {
  return ByLength<Loops>(p, edges, words, values, widest);
}

}  // namespace maxelem::convert
