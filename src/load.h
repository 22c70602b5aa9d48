// Load8, Load4: bytes of memory as one word, the same on every byte order.
#pragma once

#include <bit>  // std::endian
#include <cstdint>
#include <cstring>  // std::memcpy

namespace maxelem {

/// The 8 bytes at s as a word whose lowest byte is s[0]. A memcpy, so any alignment is fine.
inline std::uint64_t Load8(const char* s) {
  std::uint64_t w = 0;
  std::memcpy(&w, s, sizeof w);
  if constexpr (std::endian::native == std::endian::big) {
    w = ((w & 0x00FF00FF00FF00FF) << 8) | ((w >> 8) & 0x00FF00FF00FF00FF);
    w = ((w & 0x0000FFFF0000FFFF) << 16) | ((w >> 16) & 0x0000FFFF0000FFFF);
    w = (w << 32) | (w >> 32);
  }
  return w;
}

/// The 4 bytes at s as a word whose lowest byte is s[0].
inline std::uint32_t Load4(const char* s) {
  std::uint32_t w = 0;
  std::memcpy(&w, s, sizeof w);
  if constexpr (std::endian::native == std::endian::big) {
    w = ((w & 0x00FF00FF) << 8) | ((w >> 8) & 0x00FF00FF);
    w = (w << 16) | (w >> 16);
  }
  return w;
}

}  // namespace maxelem
