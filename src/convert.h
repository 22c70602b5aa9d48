// The scanner's second stage: the values of the words whose edges the first stage found.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "arch.h"
#include "bytes.h"

namespace maxelem::convert {

/// Converts the words whose edges scan::FindFn stored at `edges`, in order, into values[0] on,
/// while each word's value is an int, up to `words`; returns how many it converted. Leading zeros
/// never put a word out of range. `widest` is the converter's note of the loop that the block's
/// words need (see ByLength), kept from one call to the next; the caller sets it to 0 at the start
/// of each block.
using ConvertFn = std::size_t (*)(const char* p, const std::uint32_t* edges, std::size_t words,
                                  int* values, unsigned& widest);
/// The bytes that a converter may read, whatever they hold, before a word's end (its last 16 and
/// the 16 before them) and past the last word's end (a 64-byte load that starts before it).
constexpr std::size_t kReadBefore = 32;
constexpr std::size_t kReadAfter = 32;

/// The implementations; the portable one is the reference.
std::size_t Portable(const char* p, const std::uint32_t* edges, std::size_t words, int* values,
                     unsigned& widest);
#ifdef MAXELEM_X86
std::size_t Avx2(const char* p, const std::uint32_t* edges, std::size_t words, int* values,
                 unsigned& widest);
std::size_t Avx512(const char* p, const std::uint32_t* edges, std::size_t words, int* values,
                   unsigned& widest);
#endif
/// The AVX-512 converter compiled against SIMDe, as scan::Avx512Emulated.
std::size_t Avx512Emulated(const char* p, const std::uint32_t* edges, std::size_t words,
                           int* values, unsigned& widest);

/// Magnitude of the most negative value; the most positive is one less.
constexpr std::uint64_t kMinMagnitude = std::uint64_t{1} << 31;

/// For a word of n digits (1 to 16), row n masks the 16 bytes before its end to the low four bits
/// of its digits and to 0 elsewhere, so the bytes before the word count as leading zeros; `high`
/// and `low` in memory order, so that a row is also a 16-byte vector. A table, since masks made by
/// shifts and compares became branches on the length, which mispredict on random lengths.
static_assert((bytes::kZero & 0xF) == 0,
              "a digit's low four bits are its value, as kDigitMasks keeps");
struct alignas(16) DigitMasks {
  std::uint64_t high;
  std::uint64_t low;
};
inline constexpr auto kDigitMasks = [] {
  std::array<DigitMasks, 32> t{};
  constexpr std::uint64_t kAll = 0x0F0F0F0F0F0F0F0F;
  for (std::size_t n = 1; n <= 16; ++n) {
    t[n].low = n >= 8 ? kAll : kAll << (64 - 8 * n);
    t[n].high = n <= 8 ? 0 : (n == 16 ? kAll : kAll << (64 - 8 * (n - 8)));
  }
  return t;
}();

/// v, negated when neg is 1, as an int; with a mask rather than a branch, since signs come at
/// random.
inline int ToInt(unsigned neg, std::uint64_t v) {
  const std::uint32_t mask = 0u - neg;
  return static_cast<int>((static_cast<std::uint32_t>(v) ^ mask) - mask);
}

/// v, negated when neg is 1, in 64 bits: an int when it equals itself cast to one.
inline std::int64_t Signed(unsigned neg, std::uint64_t v) {
  const std::uint64_t mask = 0 - std::uint64_t{neg};
  return static_cast<std::int64_t>((v ^ mask) - mask);
}

}  // namespace maxelem::convert
