# The library's names: all in maxelem::v2; a caller's Enor is its own; the old string ABI fails
# What the library defines, demangled, but the standard library's templates that it instantiates
# and the compiler's own (DW.ref.*); the C interface's names begin with maxelem_.
nm -C --defined-only --extern-only "$lib" | sed -n 's/^[0-9a-f]* [A-Za-z] //p' |
  sed -E 's/^(typeinfo name|typeinfo|vtable|VTT|guard variable) for //' | sort -u |
  grep -Ev '^(maxelem::|maxelem_[a-z_]+$|std::|DW\.ref\.)' &&
  fail "the library defines the names above outside the namespace maxelem"
# A caller's own names, the same as those of the library's parts, beside its header.
cat >"$work/names.cpp" <<'EOF'
#include <maxelem/enor.h>
struct Blocks {};
struct Utf16 {};
int scan = 0;
int convert = 0;
int Own(const char* file);
int main(int argc, char* argv[]) {
  maxelem::Enor e(argc > 1 ? argv[1] : "in.txt");
  int sum = 0;
  for (e.First(); !e.End(); e.Next()) sum += e.Current();
  return sum == Own("") && scan + convert == 0 && sizeof(Blocks) == sizeof(Utf16) ? 0 : 1;
}
EOF
# And a class Enor of its own in another file, inline members and all, at -O0, where the linker
# would take one file's inline functions for the other's if the names were the same.
cat >"$work/own.cpp" <<'EOF'
#include <string>
class Enor {
 public:
  explicit Enor(std::string) {}
  void First() { Next(); }
  void Next() { sum += 10; }
  int Current() const { return sum; }
  bool End() const { return sum > 10; }
 private:
  long long pad[8] = {};
  int sum = 0;
};
int Own(const char* file) {
  Enor e(file);
  e.First();
  return e.End() ? -1 : e.Current() - 4;
}
EOF
printf '1 2 3\n' >"$work/names.txt"
g++ -std=c++20 -O0 -Wall -Wextra -Werror -o "$work/names" "$work/names.cpp" "$work/own.cpp" \
  "${pc[@]}" ||
  fail "<maxelem/enor.h> declares names outside the namespace maxelem, above"
"$work/names" "$work/names.txt" || fail "a caller's own class Enor beside the library's fails"
# A caller built with the other std::string of libstdc++ does not link against the archive: the
# library's functions that take or give one have other names than those it asks for.
g++ -std=c++20 -D_GLIBCXX_USE_CXX11_ABI=0 -o "$work/abi" "$work/names.cpp" "$work/own.cpp" \
  "${pc[@]}" >"$work/abi.log" 2>&1 &&
  fail "a caller of the old std::string ABI links against the library"
grep -q "undefined reference to .maxelem::v2::Enor::Open(std::string const&)" "$work/abi.log" ||
  fail "a caller of the old std::string ABI fails otherwise: $(cat "$work/abi.log")"
echo "names: the library's symbols and the header's names are in maxelem::v2; a caller's Enor is"\
  "its own; a caller of the other std::string ABI does not link"
