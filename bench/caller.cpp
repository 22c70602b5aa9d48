// The caller's loop alone: main's maximum over a file's count of values, handed out as Enor hands
// them out (a step of cur, last and end in registers, a batch at a time from a refill out of line
// that the compiler cannot see through, bench/caller_refill.cpp). With the plain read loop's time
// (bench/read.cpp), its time is the floor under the program's: what lies above both is the work
// of the kernel, the converter and the refills.
//   maxelem_caller COUNT PER    COUNT values in all, PER a batch (those of a group of text)
#include "caller.h"

#include <cstdint>
#include <cstdlib>
#include <iostream>

namespace {

// Enor's inline part, the same step and the same tests.
class Values {
 public:
  explicit Values(caller::Source* s) : src(s), cur(caller::Start(s)), last(cur) {}
  Values(const Values&) = delete;
  Values& operator=(const Values&) = delete;
  ~Values() { caller::Delete(src); }
  void First() { Next(); }
  void Next() {
    if (cur != last) [[likely]] {
      ++cur;
    } else {
      const caller::Step s = caller::Advance(src);
      cur = s.cur;
      last = s.last;
      end = s.end;
    }
  }
  int Current() const { return *cur; }
  bool End() const { return cur == last && end; }

 private:
  caller::Source* src;
  const int* cur;
  const int* last;
  bool end = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: maxelem_caller COUNT PER\n";
    return 2;
  }
  const std::uint64_t count = std::strtoull(argv[1], nullptr, 10);
  const std::uint64_t per = std::strtoull(argv[2], nullptr, 10);
  if (count == 0 || per == 0 || per > caller::kBatch) {
    std::cerr << "maxelem_caller: COUNT must be at least 1, PER 1 to " << caller::kBatch << '\n';
    return 2;
  }
  // main's loop, as it is.
  Values e(caller::Open(count, per));
  e.First();
  int max = !e.End() ? e.Current() : 0;
  for (; !e.End(); e.Next()) {
    if (e.Current() > max) max = e.Current();
  }
  std::cout << count << " values, largest " << max << '\n';
  return 0;
}
