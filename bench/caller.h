// The refill behind bench/caller.cpp's loop, compiled apart so that the loop cannot see into it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace caller {

// Values in a batch at most: a copy of the enumerator's maxelem::enor::kBatch in the program's
// build (src/source.h), which this benchmark cannot see; tests/enor_test.cpp checks that they
// agree.
inline constexpr std::size_t kBatch = 512;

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
