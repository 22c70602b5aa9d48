// walk: each file's count and sum of integers, and how its enumeration ended, as a code and a
// line; the enumerators kept in a vector, walked in turns, each moved out and back half-way.
// Then the same sums from a shared object, loaded for them and unloaded again.
//   walk LIBRARY FILE...    LIBRARY: the shared object built from sum.cpp
#include <dlfcn.h>
#include <maxelem/enor.h>

#include <cstdint>
#include <iostream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// How an enumeration ended, by the conditions a caller tests.
std::string Ending(const std::error_code& code) {
  if (!code) return "clean";
  if (code == maxelem::errc::not_an_integer) return "not an integer";
  if (code == maxelem::errc::out_of_range) return "out of range";
  if (code == std::errc::no_such_file_or_directory) return "no such file";
  if (code == std::errc::is_a_directory) return "a folder";
  return "system error " + std::to_string(code.value()) + ": " + code.message();
}

struct Walk {
  std::uint64_t count = 0;
  long long sum = 0;
};

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::cerr << "usage: walk LIBRARY FILE...\n";
    return 2;
  }
  std::cout << "maxelem " << MAXELEM_VERSION_MAJOR << '.' << MAXELEM_VERSION_MINOR << '.'
            << MAXELEM_VERSION_PATCH << '\n';
  // No reserve: the vector moves its enumerators as it grows.
  std::vector<maxelem::Enor> es;
  for (int i = 2; i < argc; ++i) es.emplace_back(argv[i]).First();
  std::vector<Walk> walks(es.size());
  for (bool more = true; more;) {
    more = false;
    for (std::size_t i = 0; i < es.size(); ++i) {
      if (es[i].End()) continue;
      walks[i].sum += es[i].Current();
      if (++walks[i].count == 2) {
        // Half-way, as far as a walk of its own goes: moved out, a step, and back.
        maxelem::Enor e = std::move(es[i]);
        if (!es[i].End()) {  // moved from: ended
          std::cerr << "walk: a moved-from enumerator has not ended\n";
          return 1;
        }
        e.Next();
        if (!e.End()) {
          walks[i].sum += e.Current();
          ++walks[i].count;
        }
        es[i] = std::move(e);
      }
      es[i].Next();
      more = true;
    }
  }
  for (std::size_t i = 0; i < es.size(); ++i) {
    std::cout << argv[i + 2] << ": " << walks[i].count << " values, sum " << walks[i].sum << ", "
              << Ending(es[i].Code()) << ", line " << es[i].Line() << '\n';
  }

  void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (lib == nullptr) {
    std::cerr << "walk: " << dlerror() << '\n';
    return 1;
  }
  using Sum = bool (*)(const char*, long long*);
  const auto sum = reinterpret_cast<Sum>(dlsym(lib, "walk_sum"));
  if (sum == nullptr) {
    std::cerr << "walk: " << dlerror() << '\n';
    return 1;
  }
  for (std::size_t i = 0; i < es.size(); ++i) {
    long long s = 0;
    if (sum(argv[i + 2], &s) != !es[i].Code() || s != walks[i].sum) {
      std::cerr << "walk: the shared object's sum of " << argv[i + 2] << " is " << s << '\n';
      return 1;
    }
  }
  dlclose(lib);
  // Unloaded: not mapped any more, so that loading it without loading it finds nothing.
  if (dlopen(argv[1], RTLD_NOW | RTLD_NOLOAD) != nullptr) {
    std::cerr << "walk: the shared object is still loaded after dlclose\n";
    return 1;
  }
  std::cout << "shared object: the same sums, unloaded\n";
  return 0;
}
