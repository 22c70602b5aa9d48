// Loads two plug-ins (RTLD_LOCAL), each with a copy of the library, and compares the codes that
// one makes in the host and in the other.   host A.so B.so BAD RANGE
#include <dlfcn.h>
#include <maxelem/enor.h>

#include <iostream>
#include <system_error>

// Only a makes codes; the host and b then test them, so each comparison crosses from one copy of
// the library to another.
int main(int, char* argv[]) {
  using Code = void (*)(const char*, std::error_code*);
  using Is = bool (*)(const std::error_code*, int);
  using Category = const void* (*)();
  // RTLD_NOW resolves every function symbol during the load, so an unresolved one gives a null
  // handle here rather than a failure at a later call.
  void* a = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  void* b = dlopen(argv[2], RTLD_NOW | RTLD_LOCAL);
  if (a == nullptr || b == nullptr) {
    std::cout << dlerror() << '\n';
    return 1;
  }
  const auto code = reinterpret_cast<Code>(dlsym(a, "plugin_code"));
  const auto is = reinterpret_cast<Is>(dlsym(b, "plugin_is"));
  const void* const cat_a = reinterpret_cast<Category>(dlsym(a, "plugin_category"))();
  const void* const cat_b = reinterpret_cast<Category>(dlsym(b, "plugin_category"))();
  // One address equal to cat_a, b's or the host's, is enough for "shared".
  std::cout << "categories: "
            << (cat_a != cat_b && cat_a != &maxelem::category() ? "three" : "shared") << '\n';
  std::error_code bad, range;
  // An error_code holds a pointer to its category, which can lie in a's image, so a must stay
  // loaded until the last test and message().
  code(argv[3], &bad);
  code(argv[4], &range);
  // The flags print as 1 or 0; plugin_is casts its int to maxelem::errc.
  std::cout << "bad: host " << (bad == maxelem::errc::not_an_integer) << ' '
            << (bad == maxelem::errc::out_of_range) << ", other plug-in " << is(&bad, 1) << ' '
            << is(&bad, 2) << ", invalid_argument " << (bad == std::errc::invalid_argument) << ", '"
            << bad.message() << "'\n";
  std::cout << "range: host " << (range == maxelem::errc::out_of_range) << ' '
            << (range == maxelem::errc::not_an_integer) << ", other plug-in " << is(&range, 2)
            << ' ' << is(&range, 1) << ", result_out_of_range "
            << (range == std::errc::result_out_of_range) << ", '" << range.message() << "'\n";
  return 0;
}
