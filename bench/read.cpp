// The floor under any reader of in.txt: std::ifstream::read calls of 64 KiB, the program's block,
// into one buffer, and nothing done with the bytes but counting them. Built with the program's
// compiler and flags; the time of the rest of the program is what lies above this one's.
#include <cstdint>
#include <fstream>
#include <iostream>
#include <vector>

int main() {
  std::ifstream file("in.txt", std::ios::binary);
  if (!file.is_open()) return 1;
  std::vector<char> block(std::size_t{1} << 16);
  std::uint64_t bytes = 0;
  while (file.read(block.data(), static_cast<std::streamsize>(block.size())) || file.gcount() > 0) {
    bytes += static_cast<std::uint64_t>(file.gcount());
  }
  if (file.bad()) return 1;
  std::cout << bytes << " bytes read\n";
  return 0;
}
