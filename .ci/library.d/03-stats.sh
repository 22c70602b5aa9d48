# The example examples/stats against the prefix alone, with CMake's find_package and with pkg-config
cmake_build "$work/stats" "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
  -DCMAKE_CXX_FLAGS="-Wall -Wextra -Wpedantic"
grep -q "^maxelem_DIR:PATH=$prefix/" "$work/cmake/CMakeCache.txt" ||
  fail "find_package took $(grep '^maxelem_DIR' "$work/cmake/CMakeCache.txt"), not the prefix's"
! grep -q "$src" "$work/cmake/compile_commands.json" || fail "the example's build names $src"
run_cases "CMake" "$work/cmake/stats"
echo "pkg-config --cflags --libs maxelem: ${pc[*]}"
g++ -std=c++20 -O2 -Wall -Wextra -Wpedantic -Werror -o "$work/stats-pc" "$work/stats/stats.cpp" \
  "${pc[@]}"
run_cases "pkg-config" "$work/stats-pc"
# The build's switches are the library's own: a caller that defines them changes nothing.
g++ -std=c++20 -O2 -DMAXELEM_GROUP=64 -DMAXELEM_BLOCK=7 -DMAXELEM_X86=0 -Werror \
  -o "$work/stats-switches" "$work/stats/stats.cpp" "${pc[@]}"
run_cases "pkg-config, the caller defining MAXELEM_GROUP and MAXELEM_BLOCK" "$work/stats-switches"
