# The programs of .ci/callers against the archive: plug-ins, other ways in, the C interface from C99
run_plugins "the archive" "$work/files/bad" "$work/files/range" "${pc[@]}"
g++ -std=c++20 -O2 -Wall -Wextra -Werror -o "$work/ways" "$work/ways.cpp" "${pc[@]}"
run_ways "the archive" inject "$work/ways"
# The C interface from C99, by each compiler and through CMake.
for cc in gcc clang; do
  "$cc" -std=c99 -O2 -Wall -Wextra -Wpedantic -Werror -c -o "$work/walk-$cc.o" "$work/walk.c" \
    "${pc_cflags[@]}"
  # The archive is C++: linked with its runtime.
    "$cc" -o "$work/walk-$cc" "$work/walk-$cc.o" "${pc[@]}" -lstdc++ -lm
  run_c "C99, $cc, the archive" "$work/walk-$cc"
done
# A C project through CMake, which links the C++ runtime for the archive once C++ is enabled.
mkdir "$work/c-cmake"
cat >"$work/c-cmake/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(cwalk LANGUAGES C CXX)
find_package(maxelem $version CONFIG REQUIRED)
add_executable(walk "$work/walk.c")
set_target_properties(walk PROPERTIES C_STANDARD 99 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
target_link_libraries(walk PRIVATE maxelem::maxelem)
EOF
cmake_build "$work/c-cmake" "$work/c-cmake/build" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DCMAKE_C_FLAGS="-Wall -Wextra -Wpedantic"
run_c "C99, CMake, the archive" "$work/c-cmake/build/walk"
# doc/library.md's C example: the largest value of the example input, and a bad word's message.
for cc in gcc clang; do
  "$cc" -std=c99 -O2 -Wall -Wextra -Wpedantic -Werror -o "$work/top-$cc" "$work/top.c" \
    "${pc_cflags[@]}" "${pc[@]}" -lstdc++ -lm
  run_top "doc/library.md's C example, $cc" "$work/top-$cc"
done
status=0
(cd "$work/files" && "$work/top-gcc" bad) >"$work/out" 2>&1 || status=$?
[ "$status" = 2 ] && [ "$(cat "$work/out")" = "top: bad:2: not an integer: '3x'" ] ||
  fail "doc/library.md's C example on a bad word: exit status $status, '$(cat "$work/out")'"
