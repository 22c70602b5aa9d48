// The largest integer of in.txt, as the program finds it, through each of the library's ways in
// and out, to time them against each other:
//   maxelem_api loop|values|path|stream|memory|c|cread
// or through a link to it named after the way, maxelem_api-loop and so on, for bench/ab.py, which
// runs its programs without arguments.
// loop: the four operations on the file by name, as main does; values: a range-for over
// maxelem::values; path: the file by std::filesystem::path; stream: an std::ifstream that the
// caller opened; memory: the file mapped into memory (read into a string where there is no mmap)
// and enumerated there in place; c: the C interface's four functions on the file by name;
// cread: its maxelem_read, 4,096 values a call. Prints the largest value, or the enumeration's
// message.
#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#define MAXELEM_BENCH_MMAP 1
// Its pages mapped at once where the system can, as a reader of a whole file would ask.
#ifdef MAP_POPULATE
constexpr int kMapFlags = MAP_PRIVATE | MAP_POPULATE;
#else
constexpr int kMapFlags = MAP_PRIVATE;
#endif
#endif

#include <maxelem/maxelem.h>
#include <maxelem/values.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

namespace {

int Largest(maxelem::Enor& e, bool range) {
  int max = 0;
  bool first = true;
  if (range) {
    for (const int v : maxelem::values(e)) {
      if (first || v > max) max = v;
      first = false;
    }
  } else {
    for (e.First(); !e.End(); e.Next()) {
      if (first || e.Current() > max) max = e.Current();
      first = false;
    }
  }
  return max;
}

int Report(const maxelem::Enor& e, int max) {
  if (!e.Error().empty()) {
    std::cerr << "maxelem_api: " << e.Error() << '\n';
    return 2;
  }
  std::cout << max << '\n';
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  std::string mode = argc > 1 ? argv[1] : argv[0];
  mode.erase(0, mode.find_last_of('-') + 1);
  if (mode == "loop" || mode == "values") {
    maxelem::Enor e(std::string("in.txt"));
    const int max = Largest(e, mode == "values");
    return Report(e, max);
  }
  if (mode == "path") {
    maxelem::Enor e(std::filesystem::path("in.txt"));
    const int max = Largest(e, false);
    return Report(e, max);
  }
  if (mode == "stream") {
    std::ifstream in("in.txt", std::ios::binary);
    maxelem::Enor e(in, "in.txt");
    const int max = Largest(e, false);
    return Report(e, max);
  }
  if (mode == "memory") {
#ifdef MAXELEM_BENCH_MMAP
    const int fd = open("in.txt", O_RDONLY);
    struct stat st {};
    if (fd < 0) {
      std::cerr << "maxelem_api: in.txt: cannot open file\n";
      return 2;
    }
    const auto size = fstat(fd, &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
    void* const map = size != 0 ? mmap(nullptr, size, PROT_READ, kMapFlags, fd, 0) : nullptr;
    close(fd);
    if (map == MAP_FAILED) {
      std::cerr << "maxelem_api: in.txt: cannot map the file\n";
      return 2;
    }
    maxelem::Enor e(std::string_view(static_cast<const char*>(map), size), "in.txt");
#else
    std::ifstream in("in.txt", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    maxelem::Enor e(std::string_view(text), "in.txt");
#endif
    const int max = Largest(e, false);
    return Report(e, max);
  }
  if (mode == "c" || mode == "cread") {
    maxelem_enor* e = nullptr;
    maxelem_open("in.txt", &e);
    int max = 0;
    bool first = true;
    if (mode == "c") {
      for (maxelem_first(e); maxelem_end(e) == 0; maxelem_next(e)) {
        int v = 0;
        maxelem_current(e, &v);
        if (first || v > max) max = v;
        first = false;
      }
    } else {
      static int values[4096];
      std::size_t got = 0;
      do {  // fewer than asked for only at the end
        maxelem_read(e, values, std::size(values), &got);
        for (std::size_t i = 0; i < got; ++i) {
          if (first || values[i] > max) max = values[i];
          first = false;
        }
      } while (got == std::size(values));
    }
    const char* message = "out of memory";
    const int code = maxelem_code(e);
    if (code != 0) maxelem_message(e, &message);
    maxelem_close(e);
    if (code != 0) {
      std::cerr << "maxelem_api: " << message << '\n';
      return 2;
    }
    std::cout << max << '\n';
    return 0;
  }
  std::cerr << "usage: maxelem_api loop|values|path|stream|memory|c|cread\n";
  return 2;
}
