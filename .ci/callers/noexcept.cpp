// noexcept FOLDER: built, as the library it links, without exceptions or RTTI. In FOLDER, a
// file's values and its bad word, a missing file, a stream, text in memory as a range, and each of
// the enumerator's own allocations (those that fail as null in such a build) failing in turn,
// which must end the walk with the code of memory.
#include <maxelem/enor.h>
#include <maxelem/values.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <new>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

namespace {
long g_left = -1;  // nothrow allocations left before the failing one; -1: none fails
long g_made = 0;   // nothrow allocations made
}  // namespace

void* operator new(std::size_t n) {
  void* const p = std::malloc(n != 0 ? n : 1);
  if (p == nullptr) std::abort();
  return p;
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  if (g_left == 0) return nullptr;
  if (g_left > 0) --g_left;
  ++g_made;
  return std::malloc(n != 0 ? n : 1);
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// The walk's values, then ", " and its message or "clean".
std::string Walk(maxelem::Enor& e) {
  std::string s;
  for (const int v : maxelem::values(e)) s += std::to_string(v) + " ";
  return s + (e.Error().empty() ? "clean" : e.Error());
}

void Write(const std::string& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::cerr << "usage: noexcept FOLDER\n";
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  Write(dir + "in.txt", "5 -3\n12 x 9\n");
  Write(dir + "utf16.txt", std::string_view("\xff\xfe"
                                            "4\0 \0"
                                            "6\0",
                                            8));
  {
    maxelem::Enor e(dir + "in.txt");
    const std::string walk = Walk(e);
    std::cout << "file: " << walk.substr(0, walk.find(dir))
              << walk.substr(walk.find(dir) + dir.size()) << ", code "
              << (e.Code() == maxelem::errc::not_an_integer) << '\n';
  }
  {
    maxelem::Enor e(dir + "missing.txt");
    std::cout << "missing: " << (e.Code() == std::errc::no_such_file_or_directory) << '\n';
  }
  {
    std::istringstream in("7 8\n");
    maxelem::Enor e(in, "in");
    std::cout << "stream: " << Walk(e) << '\n';
  }
  {
    const std::string text = "1 2 3";
    maxelem::Enor e(std::string_view(text), "text");
    std::cout << "memory: " << Walk(e) << '\n';
  }
  // Each nothrow allocation of a walk failing in turn: the enumerator's, its block buffer and
  // UTF-16's.
  long made = 0;
  {
    g_made = 0;
    maxelem::Enor e(dir + "utf16.txt");
    const std::string walk = Walk(e);
    made = g_made;
    if (walk != "4 6 clean") std::cout << "utf16: " << walk << '\n';
  }
  bool each = made > 0;
  for (long n = 0; n < made; ++n) {
    g_left = n;
    maxelem::Enor e(dir + "utf16.txt");
    const std::string walk = Walk(e);
    g_left = -1;
    const bool memory = e.End() && e.Code() == std::errc::not_enough_memory && walk.size() >= 13 &&
                        walk.compare(walk.size() - 13, 13, "out of memory") == 0;
    if (!memory) std::cout << "allocation " << n + 1 << ": " << walk << '\n';
    each = each && memory;
  }
  std::cout << "allocations: " << made
            << (each ? ", each failure ends the walk with the code of memory"
                     : ", not all as expected")
            << '\n';
  return 0;
}
