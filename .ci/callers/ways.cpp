// ways FOLDER [inject]: a path, a stream, a range, and with "inject", allocations that fail.
#include <maxelem/enor.h>
#include <maxelem/values.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <ranges>
#include <sstream>
#include <string>
#include <vector>

namespace {
long left = -1;  // allocations before the one that fails; -1: none fails
long made = 0;
}  // namespace
void* operator new(std::size_t n) {
  if (left == 0) throw std::bad_alloc();
  if (left > 0) --left;
  ++made;
  if (void* p = std::malloc(n != 0 ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

int main(int argc, char* argv[]) {
  namespace fs = std::filesystem;
  const fs::path dir = argv[1];
  const fs::path file = dir / fs::path(u8"\u65e5\u672c.txt");
  std::ofstream(file, std::ios::binary) << "3 -8 14\n5 9\n";
  maxelem::Enor e(file);
  long long sum = 0;
  for (e.First(); !e.End(); e.Next()) sum += e.Current();
  std::cout << "path: sum " << sum << ", " << (e.Code() ? e.Error() : "clean") << '\n';
  maxelem::Enor missing(dir / fs::path(u8"\u7121.txt"));
  missing.First();
  const bool shown =
      missing.Error().find("\\xe7\\x84\\xa1.txt: cannot open file") != std::string::npos;
  std::cout << "missing path: " << (missing.Code() == std::errc::no_such_file_or_directory)
            << ", shown in UTF-8: " << shown << '\n';

  std::istringstream text("a header\n7 1\n\n2x");
  std::string header;
  std::getline(text, header);
  maxelem::Enor s(text, "text");
  std::cout << "stream:";
  for (s.First(); !s.End(); s.Next()) std::cout << ' ' << s.Current();
  std::cout << ", " << s.Error() << '\n';

  maxelem::Enor most(file);
  std::cout << "range: max " << std::ranges::max(maxelem::values(most)) << ", odd:";
  maxelem::Enor some(file);
  for (const int v : maxelem::values(some) | std::views::filter([](int v) { return v % 2 != 0; }) |
                         std::views::take(2)) {
    std::cout << ' ' << v;
  }
  std::cout << '\n';

  if (argc < 3) return 0;
  const fs::path bad = dir / "bad.txt";
  std::ofstream(bad, std::ios::binary) << "1 2\n12abc 5\n";
  std::vector<int> got;
  got.reserve(8);
  // The walk of w with the n-th allocation from First on failing; whether one failed.
  const auto walk = [&](maxelem::Enor& w, long n) {
    got.clear();
    made = 0;
    left = n;
    bool threw = false;
    try {
      for (w.First(); !w.End(); w.Next()) got.push_back(w.Current());
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    left = -1;
    return threw;
  };
  long all = 0;
  {
    maxelem::Enor w(bad);
    walk(w, 1L << 30);
    all = made;
  }
  long sound = 0;
  for (long n = 0; n < all; ++n) {
    maxelem::Enor w(bad);
    const bool threw = walk(w, n);
    const int current = w.Current();
    w.Next();
    // Every allocation after the file is open is the bad word's report's: it must end the walk
    // with the word's code and line, after all the values before the word.
    sound += threw && w.End() && w.Current() == current && got.size() == 2 && w.Line() == 2 &&
             w.Code() == maxelem::errc::not_an_integer && !w.Error().empty();
  }
  std::cout << "allocations: " << all << ", "
            << (all > 0 && sound == all ? "each failure ends the walk" : "not all sound") << '\n';
  return 0;
}
