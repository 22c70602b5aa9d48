// The largest integer of in.txt, as the program finds it, through each of the library's ways in
// and out, to time them against each other:
//   maxelem_api loop|values|path|stream
// or through a link to it named after the way, maxelem_api-loop and so on, for bench/ab.py, which
// runs its programs without arguments.
// loop: the four operations on the file by name, as main does; values: a range-for over
// maxelem::values; path: the file by std::filesystem::path; stream: an std::ifstream that the
// caller opened. Prints the largest value, or the enumeration's message.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "enor.h"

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
  std::cerr << "usage: maxelem_api loop|values|path|stream\n";
  return 2;
}
