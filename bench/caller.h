// The refill behind bench/caller.cpp's loop, compiled apart so that the loop cannot see into it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace caller {

inline constexpr std::size_t kMost = 512;  // values in a batch at most, as Enor decodes ahead

struct Source;
struct Step {
  const int* cur;
  const int* last;
  bool end;
};

Source* Open(std::uint64_t count, std::uint64_t per);
const int* Start(Source* s);  // where the step starts, before the first value
Step Advance(Source* s);      // the next batch, or the end once count values were handed out
void Delete(Source* s) noexcept;

}  // namespace caller
