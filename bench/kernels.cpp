// Times the enumeration of one file with each implementation (kernel, converter and UTF-16 copy)
// that this processor can run, side by side in one process: they take turns, a run each, so that
// the machine's ups and downs fall on all of them alike. Prints each one's median time and its
// ratios to the portable implementation and to the one before it in the list (AVX-512's to
// AVX2's, AVX2's to SSE2's), after
// checking that all of them find the same largest value and the same ending; given the file's
// floor (the read loop's time plus the caller's loop's, without their processes' start, from
// bench/run), each one's time over it too. The file is first put in one page-cache state
// (pagecache.h), and bench/read.cpp's read loop takes its turn with the implementations, so that
// its rate shows the state that they read the file in.
//   maxelem_kernels [FILE [RUNS [FLOOR]]]     default in.txt, 11 runs; FLOOR in seconds
#include <maxelem/enor.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pagecache.h"
#include "scan.h"

using namespace maxelem;  // the library's names, as the benchmark uses them

namespace {

struct Outcome {
  long long max = 0;
  std::size_t count = 0;
  std::string err;
  bool operator==(const Outcome&) const = default;
};

Outcome Enumerate(const std::string& file) {
  Outcome o;
  Enor e(file);
  for (e.First(); !e.End(); e.Next()) {
    if (o.count++ == 0 || e.Current() > o.max) o.max = e.Current();
  }
  o.err = e.Error();
  return o;
}

double Median(std::vector<double> t) {
  std::sort(t.begin(), t.end());
  return t.size() % 2 != 0 ? t[t.size() / 2] : (t[t.size() / 2 - 1] + t[t.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string file = argc > 1 ? argv[1] : "in.txt";
  const int runs = argc > 2 ? std::atoi(argv[2]) : 11;
  const double floor = argc > 3 ? std::atof(argv[3]) : 0;
  if (runs < 1 || floor < 0) {
    std::fprintf(stderr, "usage: maxelem_kernels [FILE [RUNS [FLOOR]]]\n");
    return 2;
  }
  std::printf("%s\n", pagecache::Describe(file, pagecache::Settle(file)).c_str());
  const auto implementations = scan::Available();
  std::vector<std::vector<double>> times(implementations.size());
  std::vector<double> reads;
  std::uint64_t bytes = 0;
  std::vector<Outcome> outcomes(implementations.size());
  for (int run = 0; run <= runs; ++run) {  // run 0 warms the caches and is not counted
    const auto read_start = std::chrono::steady_clock::now();
    bytes = pagecache::ReadLoop(file);
    const std::chrono::duration<double> read_took = std::chrono::steady_clock::now() - read_start;
    if (run > 0) reads.push_back(read_took.count());
    for (std::size_t i = 0; i < implementations.size(); ++i) {
      scan::Use(implementations[i]);
      const auto start = std::chrono::steady_clock::now();
      outcomes[i] = Enumerate(file);
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      if (run > 0) times[i].push_back(took.count());
    }
  }
  for (std::size_t i = 1; i < implementations.size(); ++i) {
    if (!(outcomes[i] == outcomes[0])) {
      std::fprintf(stderr,
                   "maxelem_kernels: %s: the %s implementation differs from the portable one\n",
                   file.c_str(), implementations[i].name);
      return 1;
    }
  }
  std::printf(
      "| implementation | median s | ratio to portable | ratio to the one before |%s\n"
      "|----------------|----------|-------------------|-------------------------|%s\n",
      floor > 0 ? " over the floor |" : "", floor > 0 ? "----------------|" : "");
  double portable = 0;
  double before = 0;
  for (std::size_t i = 0; i < implementations.size(); ++i) {
    const double median = Median(times[i]);
    if (i == 0) portable = median;
    std::printf("| %-14s | %8.4f | %17.2f | %23.2f |", implementations[i].name, median,
                portable / median, i == 0 ? 1.0 : before / median);
    if (floor > 0) std::printf(" %14.2f |", median / floor);
    std::printf("\n");
    before = median;
  }
  std::printf("%zu values, largest %lld%s%s", outcomes[0].count, outcomes[0].max,
              outcomes[0].err.empty() ? "" : "; ended: ", outcomes[0].err.c_str());
  if (floor > 0) std::printf("; the floor %.4f s", floor);
  const double read = Median(reads);
  std::printf("\nthe read loop: median %.4f s, %.1f GB/s\n", read,
              read > 0 ? static_cast<double>(bytes) / read / 1e9 : 0.0);
  std::printf("%s\n", pagecache::Describe(file + " after", pagecache::Look(file)).c_str());
  return 0;
}
