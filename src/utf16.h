// Utf16: turns UTF-16 bytes, little- or big-endian, into UTF-8, a chunk at a time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace maxelem {

namespace utf16 {

/// Copies the ASCII code units that start the n bytes at in (n even) to out, one byte each, and
/// returns how many it copied: those of the whole groups of kGroupUnits, counted from in, before
/// the first group that is short or holds a unit that is not ASCII. `big` says the units are
/// big-endian. Writes nothing else. One per implementation (scan.h's table), all giving the same:
/// the vectors take long runs of ASCII, which is all of any text that the enumeration reads to its
/// end (a unit that is not ASCII makes a word that is not an integer); Utf16 takes the rest.
using AsciiFn = std::size_t (*)(const char* in, std::size_t n, char* out, bool big);
/// The code units of a group; the vectors' rounds are whole groups, so that Portable goes on from
/// where they stop as it would have from the start.
constexpr std::size_t kGroupUnits = 4;

/// Four units at a time in a 64-bit word, on any processor: the reference.
std::size_t Portable(const char* in, std::size_t n, char* out, bool big);
/// 32 units at a time in 256-bit vectors, then Portable.
std::size_t Avx2(const char* in, std::size_t n, char* out, bool big);
/// 64 units at a time in 512-bit vectors, then Portable; and the same against SIMDe
/// (avx512/target.h).
std::size_t Avx512(const char* in, std::size_t n, char* out, bool big);
std::size_t Avx512Emulated(const char* in, std::size_t n, char* out, bool big);

}  // namespace utf16

/// Converts a stream of UTF-16 bytes, handed over in chunks of any size, into UTF-8. A code unit
/// split between chunks, and a high surrogate whose low half is still to come, wait for the next
/// chunk. An unpaired surrogate, and at the end a final odd byte, each become U+FFFD.
class Utf16 {
 public:
  enum class Order : std::uint8_t { kLittle, kBig };

  /// Takes runs of ASCII with `ascii`, one of the implementations' (the portable one by default).
  explicit Utf16(Order order, utf16::AsciiFn ascii = utf16::Portable)
      : ascii_(ascii), hi_(order == Order::kBig ? 0 : 1) {}

  /// The most bytes that Convert of n bytes, or Finish, writes: each code unit, counting those
  /// carried in from the chunk before, gives at most 3 bytes (a surrogate pair, 2 units, gives 4).
  static constexpr std::size_t Room(std::size_t n) { return 3 * (n / 2 + 2); }

  /// Converts the n bytes at in, writing their UTF-8 form at out, and returns how many bytes it
  /// wrote, at most Room(n).
  std::size_t Convert(const char* in, std::size_t n, char* out);

  /// At the end of the data: writes U+FFFD for a high surrogate still waiting, and one for an odd
  /// byte left over, and returns how many bytes it wrote (0 to 6). The stream then starts afresh.
  std::size_t Finish(char* out);

 private:
  utf16::AsciiFn ascii_;        // the implementation's copy of runs of ASCII
  int hi_;                      // which byte of a code unit holds its high half: 1 in LE, 0 in BE
  bool odd_ = false;            // a code unit's first byte is waiting for its second
  unsigned char odd_byte_ = 0;  // that byte
  unsigned high_ = 0;           // a high surrogate waiting for its low half; 0 when none
};

}  // namespace maxelem
