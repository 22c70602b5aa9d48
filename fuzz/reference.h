// A plain reader of the same input rules as Enor, for differential tests: the whole text in
// memory (UTF-16 first decoded into UTF-8), split into words, each word checked on its own. Slow
// and obvious on purpose.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace reference {

struct Outcome {
  std::vector<int> values;
  std::string err;  // empty when the text ended cleanly
};

// Written out again rather than taken from the library's bytes.h, so that a fault there shows: a
// separator added there is added here too.
inline bool Space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The word as a message shows it: its first 40 bytes, printable ASCII as is, others as \xHH.
inline std::string Show(std::string_view word) {
  std::string s;
  for (std::size_t i = 0; i < word.size() && i < 40; ++i) {
    const auto b = static_cast<unsigned char>(word[i]);
    if (b >= 0x20 && b < 0x7F) {
      s += static_cast<char>(b);
    } else {
      s += "\\x";
      s += "0123456789abcdef"[b / 16];
      s += "0123456789abcdef"[b % 16];
    }
  }
  if (word.size() > 40) s += "...";
  return s;
}

// Reads `text`, UTF-8 or bytes after the file's byte-order mark, if any.
inline Outcome ReadWords(std::string_view text, const std::string& name) {
  Outcome out;
  std::uint64_t line = 1;
  std::size_t i = 0;
  for (;;) {
    for (; i < text.size() && Space(text[i]); ++i) line += text[i] == '\n' ? 1u : 0u;
    if (i == text.size()) return out;
    std::size_t j = i;
    while (j < text.size() && !Space(text[j])) ++j;
    const std::string_view word = text.substr(i, j - i);
    i = j;

    const auto fail = [&](const char* what) {
      out.err = name + ":" + std::to_string(line) + ": " + what + ": '" + Show(word) + "'";
      return out;
    };
    std::string_view digits = word;
    const bool neg = digits[0] == '-';
    if (neg || digits[0] == '+') digits.remove_prefix(1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
      return fail("not an integer");
    }
    const std::size_t first = digits.find_first_not_of('0');
    digits = first == std::string_view::npos ? std::string_view() : digits.substr(first);
    if (digits.size() > 10) return fail("out of range");
    std::int64_t v = 0;
    for (const char c : digits) v = v * 10 + (c - '0');
    if (neg) v = -v;
    if (v < -2147483648LL || v > 2147483647LL) return fail("out of range");
    out.values.push_back(static_cast<int>(v));
  }
}

// Appends the UTF-8 form of the code point c.
inline void AppendUtf8(std::string& s, std::uint32_t c) {
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// UTF-16 bytes (after the mark), in the byte order given, decoded into UTF-8 one code unit after
// the other: a high surrogate followed by a low one is one code point; any other surrogate, and
// a final odd byte, is U+FFFD.
inline std::string Utf8FromUtf16(std::string_view bytes, bool big) {
  std::vector<std::uint32_t> units;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    units.push_back(big ? a * 256u + b : b * 256u + a);
  }
  const auto high = [](std::uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; };
  const auto low = [](std::uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; };
  std::string s;
  for (std::size_t k = 0; k < units.size(); ++k) {
    const std::uint32_t u = units[k];
    if (high(u) && k + 1 < units.size() && low(units[k + 1])) {
      AppendUtf8(s, 0x10000 + (u - 0xD800) * 0x400 + (units[k + 1] - 0xDC00));
      ++k;
    } else if (high(u) || low(u)) {
      AppendUtf8(s, 0xFFFD);
    } else {
      AppendUtf8(s, u);
    }
  }
  if (bytes.size() % 2 != 0) AppendUtf8(s, 0xFFFD);
  return s;
}

// Reads `text`, the whole of what is named `name` in messages: UTF-16 after a UTF-16 byte-order
// mark, LE (FF FE) or BE (FE FF); otherwise bytes, after a UTF-8 byte-order mark if there is one.
inline Outcome Read(std::string_view text, const std::string& name) {
  if (text.substr(0, 2) == "\xFF\xFE") return ReadWords(Utf8FromUtf16(text.substr(2), false), name);
  if (text.substr(0, 2) == "\xFE\xFF") return ReadWords(Utf8FromUtf16(text.substr(2), true), name);
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return ReadWords(text, name);
}

}  // namespace reference
