// maxelem: reports the largest integer in the file in.txt of the working directory.
#include <maxelem/enor.h>

#include <iostream>

int main() {
  const char* const filename = "in.txt";
  maxelem::Enor e(filename);
  e.First();
  const bool found = !e.End();
  int max = found ? e.Current() : 0;
  for (; !e.End(); e.Next()) {
    if (e.Current() > max) max = e.Current();
  }
  // The report is written only when it is true: a failure anywhere in the file decides.
  if (!e.Error().empty()) {
    std::cerr << "maxelem: " << e.Error() << '\n';
    return 2;
  }
  if (!found) {
    std::cerr << "maxelem: " << filename << ": no integers found\n";
    return 1;
  }
  std::cout << "A maximalis elem: " << max << '\n' << "End of programme..." << std::flush;
  if (!std::cout) {
    std::cerr << "maxelem: cannot write to standard output\n";
    return 2;
  }
  return 0;
}
