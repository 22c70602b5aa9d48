// stats: the count, the sum and the minimum of the integers in a file, through maxelem::Enor.
//   stats [FILE]    FILE defaults to in.txt
#include <maxelem/enor.h>

#include <cstdint>
#include <iostream>
#include <limits>

int main(int argc, char* argv[]) {
  maxelem::Enor e(argc > 1 ? argv[1] : "in.txt");
  using Sum = std::numeric_limits<std::int64_t>;
  std::uint64_t count = 0;
  std::int64_t sum = 0;
  int min = std::numeric_limits<int>::max();
  for (e.First(); !e.End(); e.Next()) {
    const int x = e.Current();
    // Only a file of more than 2^32 values, 8 GiB or more, can take the sum out of 64 bits.
    if (x > 0 ? sum > Sum::max() - x : sum < Sum::min() - x) {
      std::cerr << "stats: the sum leaves the 64-bit range\n";
      return 2;
    }
    ++count;
    sum += x;
    if (x < min) min = x;
  }
  // End is true either way: at the end of the file, or at the first failure, named by Error.
  if (!e.Error().empty()) {
    std::cerr << "stats: " << e.Error() << '\n';
    return 2;
  }
  std::cout << "count: " << count << "\nsum: " << sum << '\n';
  if (count > 0) {
    std::cout << "min: " << min << '\n';
  } else {
    std::cout << "min: none\n";
  }
  return std::cout.flush() ? 0 : 2;
}
