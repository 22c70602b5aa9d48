// A plain reader of the same input rules as Enor, for differential tests: the whole text in
// memory, split into words, each word checked on its own. Slow and obvious on purpose.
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

// Reads `text`, the whole content of the file `name`.
inline Outcome Read(std::string_view text, const std::string& name) {
  Outcome out;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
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

}  // namespace reference
