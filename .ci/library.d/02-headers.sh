# The installed headers: the interface alone, its version's and exports' macros alone, C++20, C99
(cd "$prefix/include" && find . -type f | sort) >"$work/headers"
printf './maxelem/%s\n' enor.h export.h maxelem.h values.h version.h | cmp -s - "$work/headers" ||
  fail "installed headers: $(cat "$work/headers")"
# Nothing of the library's parts, of its build's switches or of its other headers.
grep -nE '\<(Blocks|Utf16|scan|convert|Kernel|kBlock|kGroup|kBatch|akt|vals)\>|MAXELEM_(BLOCK|GROUP|X86|SIMDE|EMULATED|NO_AVX512|MASK)' \
  "$prefix"/include/maxelem/*.h && fail "the installed headers hold the internal names above"
# values.h takes enor.h from beside it, and nothing else by a quoted name.
[ "$(grep -h '#include "' "$prefix"/include/maxelem/*.h)" = '#include "enor.h"  // <maxelem/enor.h>, beside this header' ] ||
  fail "the installed headers include other headers by quoted names"
# The main header costs no more than <fstream>: none of the heavy standard headers, the range's
# <ranges> and a path's <filesystem> among them, which <maxelem/values.h> and the caller bring.
grep -nE '#include <(filesystem|ranges|iterator|istream|ostream|fstream|iostream|sstream|vector|memory|functional|algorithm)>' \
  "$prefix/include/maxelem/enor.h" && fail "<maxelem/enor.h> includes the heavy headers above"
# The macros that the header defines beyond those of the standard headers it includes: the
# version's alone, and the project's version.
std_headers=$(sed -n 's/^#include \(<[a-z_]*>\).*/\1/p' "$prefix/include/maxelem/enor.h" \
  "$prefix/include/maxelem/values.h")
[ -n "$std_headers" ] || fail "enor.h includes no standard header"
for h in $std_headers; do echo "#include $h"; done >"$work/std.cpp"
printf '#include <maxelem/%s>\n' enor.h values.h >"$work/ours.cpp"
macros() { g++ -std=c++20 -dM -E -I"$prefix/include" "$1" | sort; }
comm -13 <(macros "$work/std.cpp") <(macros "$work/ours.cpp") >"$work/macros"
IFS=. read -r major minor patch <<<"$version"
{
  printf '#define MAXELEM_VERSION_%s\n' "MAJOR $major" "MINOR $minor" "PATCH $patch" \
    "STRING \"$version\""
  echo "#define MAXELEM_VERSION $((major * 10000 + minor * 100 + patch))"
  echo '#define MAXELEM_API '
  echo '#define MAXELEM_INLINE __attribute__((visibility("hidden")))'
} | sort | cmp -s - "$work/macros" ||
  fail "<maxelem/enor.h> and <maxelem/values.h> define other macros than maxelem $version's: $(cat "$work/macros")"
# The C header the same, compiled as C99, with its include guard besides.
c_headers=$(sed -n 's/^#include \(<[a-z_]*\.h>\).*/\1/p' "$prefix/include/maxelem/maxelem.h")
[ -n "$c_headers" ] || fail "maxelem.h includes no standard header"
for h in $c_headers; do echo "#include $h"; done >"$work/std.c"
printf '#include <maxelem/maxelem.h>\n' >"$work/ours.c"
c_macros() { gcc -std=c99 -dM -E -I"$prefix/include" "$1" | sort; }
comm -13 <(c_macros "$work/std.c") <(c_macros "$work/ours.c") >"$work/c-macros"
grep -vx '#define MAXELEM_MAXELEM_H ' "$work/c-macros" | cmp -s - "$work/macros" ||
  fail "<maxelem/maxelem.h> defines other macros than its guard and <maxelem/enor.h>'s:" \
    "$(cat "$work/c-macros")"
for cc in gcc clang; do
  "$cc" -std=c99 -Wall -Wextra -Wpedantic -Werror -fsyntax-only -I"$prefix/include" "$work/ours.c" ||
    fail "$cc -std=c99: <maxelem/maxelem.h> does not compile as C99 without a warning"
done
# Below C++20, one error that names it, and nothing else.
for cxx in g++ clang++; do
  status=0
  "$cxx" -std=c++17 -Wall -Wextra -Wpedantic -fsyntax-only -I"$prefix/include" "$work/ours.cpp" \
    >"$work/c++17" 2>&1 || status=$?
  [ "$status" != 0 ] && [ "$(grep -c ': error:' "$work/c++17")" = 1 ] &&
    grep -q 'needs C++20' "$work/c++17" && ! grep -q 'warning' "$work/c++17" ||
    fail "$cxx -std=c++17: not one error naming C++20: $(cat "$work/c++17")"
done
echo "headers: enor.h, export.h, maxelem.h, values.h and version.h, no internal name, no heavy"\
  "header in enor.h, the version's and the exports' macros, one error below C++20; maxelem.h is"\
  "C99"
