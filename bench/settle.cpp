// Puts each file named in one page-cache state (bench/pagecache.h) and prints the state and the
// read loop's rate in it (the median of 5 runs), and with --look prints the state without
// changing it: bench/run and bench/ab.py settle each file before they time it, and look again
// after.
//   maxelem_settle [--look] FILE...
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pagecache.h"

int main(int argc, char** argv) {
  const bool look = argc > 1 && std::strcmp(argv[1], "--look") == 0;
  if (argc < 2 + (look ? 1 : 0)) {
    std::fprintf(stderr, "usage: maxelem_settle [--look] FILE...\n");
    return 2;
  }
  int status = 0;
  for (int i = look ? 2 : 1; i < argc; ++i) {
    const pagecache::State s = look ? pagecache::Look(argv[i]) : pagecache::Settle(argv[i]);
    if (!s.known) status = 1;
    if (look || !s.known) {
      std::printf("%s\n", pagecache::Describe(argv[i], s).c_str());
      continue;
    }
    std::vector<double> took;
    std::uint64_t bytes = 0;
    for (int run = 0; run < 5; ++run) {
      const auto start = std::chrono::steady_clock::now();
      bytes = pagecache::ReadLoop(argv[i]);
      took.push_back(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(took.begin(), took.end());
    std::printf("%s; the read loop %.1f GB/s\n", pagecache::Describe(argv[i], s).c_str(),
                static_cast<double>(bytes) / took[2] / 1e9);
  }
  return status;
}
