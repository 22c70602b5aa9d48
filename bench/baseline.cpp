// The loop a C++ user writes first: formatted extraction into an int, the same maximum.
// Built with the program's compiler and flags, as the yardstick for its speed.
#include <fstream>
#include <iostream>

int main() {
  std::ifstream file("in.txt");
  int x = 0;
  if (!(file >> x)) return 1;
  int max = x;
  while (file >> x) {
    if (x > max) max = x;
  }
  std::cout << "A maximalis elem: " << max << '\n' << "End of programme...";
  return 0;
}
