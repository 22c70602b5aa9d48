// The batches that bench/caller.cpp's loop takes: the same batch of pseudo-random values each
// time, count of them in all.
#include <algorithm>
#include <array>

#include "caller.h"

namespace caller {

struct Source {
  std::array<int, kBatch + 1> vals{};  // vals[0]: before the first value, and the last once ended
  std::uint64_t left = 0;
  std::uint64_t per = 0;
};

Source* Open(std::uint64_t count, std::uint64_t per) {
  auto* s = new Source;
  s->left = count;
  s->per = per;
  std::uint32_t x = 42;
  for (int& v : s->vals) {
    x = x * 1664525u + 1013904223u;
    v = static_cast<int>(x >> 1) - (1 << 30);
  }
  return s;
}

const int* Start(Source* s) { return s->vals.data(); }

Step Advance(Source* s) {
  if (s->left == 0) return {s->vals.data(), s->vals.data(), true};
  const auto n = std::min(s->left, s->per);
  s->left -= n;
  return {s->vals.data() + 1, s->vals.data() + n, false};
}

void Delete(Source* s) noexcept { delete s; }

}  // namespace caller
