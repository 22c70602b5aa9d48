// UTF-16 files for tests: text written as code units, or converted from UTF-8, then stored with a
// byte-order mark in either byte order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class Endian { kLittle, kBig };

inline const char* NameOf(Endian order) { return order == Endian::kBig ? "be" : "le"; }

// The code units of `text`, each as two bytes in the order given, without a mark.
inline std::string Utf16Bytes(std::u16string_view text, Endian order) {
  std::string s;
  for (const char16_t u : text) {
    const auto high = static_cast<char>(u >> 8);
    const auto low = static_cast<char>(u & 0xFF);
    s += order == Endian::kBig ? high : low;
    s += order == Endian::kBig ? low : high;
  }
  return s;
}

// A UTF-16 file: the byte-order mark, then `text`, then `tail`, bytes as they are (an odd byte).
inline std::string Utf16File(std::u16string_view text, Endian order, std::string_view tail = "") {
  return Utf16Bytes(u"\uFEFF", order) + Utf16Bytes(text, order) + std::string(tail);
}

// The code units of the UTF-8 text s, or nothing when s is not UTF-8 (a stray continuation
// byte, a cut sequence, a byte that never starts one); overlong forms are not looked for.
inline std::optional<std::u16string> Utf16FromUtf8(std::string_view s) {
  std::u16string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // continuation bytes after this one
    const int more = b < 0x80 ? 0 : b < 0xC2 ? -1 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : b < 0xF5 ? 3 : -1;
    if (more < 0 || s.size() - i <= static_cast<std::size_t>(more)) return std::nullopt;
    std::uint32_t c = more == 0 ? b : b & (0x3Fu >> more);
    for (int k = 1; k <= more; ++k) {
      const auto t = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((t & 0xC0) != 0x80) return std::nullopt;
      c = c << 6 | (t & 0x3Fu);
    }
    i += 1 + static_cast<std::size_t>(more);
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}
