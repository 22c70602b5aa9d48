// A view of an enumerator local to a function, returned from it: the view outlives what it refers
// to. Compiled alone by a test, which passes when the compiler warns of it.
#include <maxelem/values.h>

maxelem::Values Dangling() {
  maxelem::Enor e("in.txt");
  // cppcheck-suppress returnDanglingLifetime
  return maxelem::values(e);  // NOLINT: the fault that the test wants the compiler to see
}
