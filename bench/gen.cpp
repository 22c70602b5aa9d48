// Writes a seeded, reproducible input file of integers for the benchmarks.
//   gen LAYOUT MEGABYTES SEED OUT
// Layouts: wide (ten random full-range integers per line), small (one small integer per line),
// spaces (long runs of blanks and tabs between integers), crlf (five per line, CR LF ends),
// short (one integer in -999..9999 per line), mixed (1 to 10 digits, random signs, 1 to 3
// separators drawn from blank, tab, LF and CR LF), padded (one full-range integer per line,
// zero-padded to a width drawn from 17 to 24 bytes, its sign included), rare (wide, with one word
// in a hundred zero-padded to 24 digits). A layout name followed by 16, such as wide16,
// writes the same text as that layout with the same seed, in UTF-16 LE after the mark FF FE;
// MEGABYTES counts the text, so that file is twice as large.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr
        << "usage: gen wide|small|spaces|crlf|short|mixed|padded|rare[16] MEGABYTES SEED OUT\n";
    return 2;
  }
  std::string layout = argv[1];
  const bool utf16 = layout.size() > 2 && layout.ends_with("16");
  if (utf16) layout.resize(layout.size() - 2);
  const std::uint64_t size = std::strtoull(argv[2], nullptr, 10) * 1000 * 1000;
  std::mt19937_64 rng(std::strtoull(argv[3], nullptr, 10));  // the same sequence everywhere
  std::ofstream out(argv[4], std::ios::binary);

  const auto full = [&] { return std::to_string(static_cast<std::int32_t>(rng())); };
  // v with zeros after its sign, up to `width` bytes in all.
  const auto pad = [](std::string v, std::size_t width) {
    const std::size_t at = v[0] == '-' ? 1 : 0;
    if (v.size() < width) v.insert(at, width - v.size(), '0');
    return v;
  };
  // A uniform draw from 0..n-1, the same with every standard library (the algorithm of
  // std::uniform_int_distribution is left to each one): draws below 2^64 mod n are redrawn, so
  // that every remainder is equally likely.
  const auto below = [&](std::uint64_t n) {
    const std::uint64_t skip = (std::uint64_t{0} - n) % n;
    std::uint64_t v = rng();
    while (v < skip) v = rng();
    return v % n;
  };
  constexpr std::array<std::int64_t, 11> pow10 = {
      1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000, 10000000000};
  constexpr std::array<const char*, 4> separators = {" ", "\t", "\n", "\r\n"};

  if (utf16) out << "\xff\xfe";
  std::string text;
  std::string encoded;
  std::uint64_t written = 0;
  while (written < size) {
    text.clear();
    // one draw per statement: the order of draws within an expression is unspecified
    if (layout == "wide" || layout == "rare") {
      for (int i = 0; i < 10; ++i) {
        if (i > 0) text += ' ';
        const std::string v = full();
        // 24 digits after the sign
        text += layout == "rare" && below(100) == 0 ? pad(v, v[0] == '-' ? 25 : 24) : v;
      }
      text += '\n';
    } else if (layout == "padded") {
      const std::string v = full();
      text = pad(v, static_cast<std::size_t>(17 + below(8))) + '\n';
    } else if (layout == "small") {
      text = std::to_string(rng() % 1000) + '\n';
    } else if (layout == "spaces") {
      text = full();
      const auto run = 1 + rng() % 64;
      const char blank = rng() % 2 == 0 ? ' ' : '\t';
      text.append(static_cast<std::size_t>(run), blank);
      if (rng() % 8 == 0) text += '\n';
    } else if (layout == "crlf") {
      for (int i = 0; i < 5; ++i) {
        if (i > 0) text += ' ';
        text += full();
      }
      text += "\r\n";
    } else if (layout == "short") {
      text = std::to_string(static_cast<std::int64_t>(below(10999)) - 999) + '\n';
    } else if (layout == "mixed") {
      const auto sign = below(8);  // 0 and 1: minus, 2: plus, else none
      const auto digits = static_cast<std::size_t>(1 + below(10));
      // that many digits without leading zeros (but 0 itself), within -2147483648..2147483647
      const std::int64_t low = digits == 1 ? 0 : pow10.at(digits - 1);
      const std::int64_t high = digits < 10 ? pow10.at(digits) - 1
                                : sign < 2  ? std::int64_t{2147483648}
                                            : std::int64_t{2147483647};
      const auto value =
          low + static_cast<std::int64_t>(below(static_cast<std::uint64_t>(high - low + 1)));
      if (sign < 2) text = '-';
      if (sign == 2) text = '+';
      text += std::to_string(value);
      const auto count = 1 + below(3);
      for (std::uint64_t i = 0; i < count; ++i) {
        const auto separator = static_cast<std::size_t>(below(separators.size()));
        text += separators.at(separator);
      }
    } else {
      std::cerr << "gen: unknown layout '" << layout << "'\n";
      return 2;
    }
    if (utf16) {
      // the text is ASCII: each byte is one code unit, low byte first
      encoded.clear();
      for (const char c : text) {
        encoded += c;
        encoded += '\0';
      }
      out << encoded;
    } else {
      out << text;
    }
    written += text.size();
  }
  return out ? 0 : 1;
}
