# The shared library, on request: soname, the interface alone exported, callers, once as subproject
cmake_build "$src" "$work/shared" -DBUILD_SHARED_LIBS=ON -DBUILD_TESTING=OFF \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --install "$work/shared" --prefix "$work/shared-prefix" --component dev >/dev/null
so=$(find "$work/shared-prefix" -name "libmaxelem.so.${version%%.*}" -type l)
[ -n "$so" ] && readelf -d "$so" | grep -q "SONAME.*\[libmaxelem.so.${version%%.*}\]" ||
  fail "the shared library: no libmaxelem.so.${version%%.*} with that soname in the prefix"
[ -z "$(find "$work/shared-prefix" -name libmaxelem.a)" ] || fail "the shared build installed an archive"
# It exports its interface alone: Enor's functions out of line, category() and the C interface's
# functions, nothing else.
nm -DC --defined-only "$so" | sed -n 's/^[0-9a-f]* [A-Za-z] //p' |
  grep -Ev "^(maxelem::v2::(Enor::(Open|OpenPath|Advance|Rethrow|Delete|ErrorOf|CodeOf|LineOf|kNone)|category\(\))|$c_functions\$)" &&
  fail "the shared library exports more than its interface, above"
cmake_build "$work/stats" "$work/stats-shared" -DCMAKE_PREFIX_PATH="$work/shared-prefix"
ldd "$work/stats-shared/stats" >"$work/ldd"
grep -q "libmaxelem.so.${version%%.*}" "$work/ldd" ||
  fail "the example does not load the shared library"
run_cases "CMake, the shared library" "$work/stats-shared/stats"
shared_pc=$(dirname "$(find "$work/shared-prefix" -name maxelem.pc)")
read -ra shared <<<"$(PKG_CONFIG_LIBDIR="$shared_pc" pkg-config --cflags --libs maxelem)"
g++ -std=c++20 -O2 -Wall -Wextra -Werror -o "$work/ways-shared" "$work/ways.cpp" \
  "${shared[@]}" -Wl,-rpath,"$(dirname "$so")"
run_ways "the shared library" inject "$work/ways-shared"
gcc -std=c99 -O2 -Wall -Wextra -Wpedantic -Werror -o "$work/walk-shared" "$work/walk.c" \
  "${shared[@]}" -Wl,-rpath,"$(dirname "$so")"
run_c "C99, the shared library" "$work/walk-shared"
run_c "Python's ctypes, the shared library" /usr/bin/python3 "$work/walk.py" "$so"
run_top "doc/library.md's Python example" env LD_LIBRARY_PATH="$(dirname "$so")" /usr/bin/python3 \
  "$work/top.py"
# Taken as a subproject, a shared build compiles the library once: no static copy without the
# program.
mkdir "$work/once"
cat >"$work/once/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(once LANGUAGES CXX)
set(BUILD_SHARED_LIBS ON)
add_subdirectory("$src" maxelem)
add_executable(stats "$work/stats/stats.cpp")
target_link_libraries(stats PRIVATE maxelem::maxelem)
EOF
cmake_build "$work/once" "$work/once/build"
compiled=$(ninja -C "$work/once/build" -t commands | grep -c -- '-c [^ ]*/src/enor\.cpp' || true)
[ "$compiled" = 1 ] || fail "a shared build taken as a subproject compiles enor.cpp $compiled times"
run_cases "add_subdirectory, shared" "$work/once/build/stats"
