// sum: a shared object's use of maxelem::Enor, which it links from the static library.
#include <maxelem/enor.h>

/// The sum of the integers in `file` before its end or its first failure, in *sum; returns
/// whether the enumeration ended cleanly.
extern "C" bool walk_sum(const char* file, long long* sum) {
  maxelem::Enor e(file);
  long long s = 0;
  for (e.First(); !e.End(); e.Next()) s += e.Current();
  *sum = s;
  return !e.Code();
}
