// Writes a seeded, reproducible input file of integers for the benchmarks.
//   gen LAYOUT MEGABYTES SEED OUT
// Layouts: wide (ten random full-range integers per line), small (one small integer per line),
// spaces (long runs of blanks and tabs between integers), crlf (five per line, CR LF ends).
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: gen wide|small|spaces|crlf MEGABYTES SEED OUT\n";
    return 2;
  }
  const std::string layout = argv[1];
  const std::uint64_t size = std::strtoull(argv[2], nullptr, 10) * 1000 * 1000;
  std::mt19937_64 rng(std::strtoull(argv[3], nullptr, 10));  // the same sequence everywhere
  std::ofstream out(argv[4], std::ios::binary);

  const auto full = [&] { return std::to_string(static_cast<std::int32_t>(rng())); };
  std::string text;
  std::uint64_t written = 0;
  while (written < size) {
    text.clear();
    if (layout == "wide") {
      for (int i = 0; i < 10; ++i) text += (i > 0 ? " " : "") + full();
      text += '\n';
    } else if (layout == "small") {
      text = std::to_string(rng() % 1000) + '\n';
    } else if (layout == "spaces") {
      // one draw per statement: the order of draws within an expression is unspecified
      text = full();
      const auto run = 1 + rng() % 64;
      const char blank = rng() % 2 == 0 ? ' ' : '\t';
      text.append(run, blank);
      if (rng() % 8 == 0) text += '\n';
    } else if (layout == "crlf") {
      for (int i = 0; i < 5; ++i) text += (i > 0 ? " " : "") + full();
      text += "\r\n";
    } else {
      std::cerr << "gen: unknown layout '" << layout << "'\n";
      return 2;
    }
    out << text;
    written += text.size();
  }
  return out ? 0 : 1;
}
