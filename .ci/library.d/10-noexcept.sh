# The library and a caller built without exceptions or RTTI
cmake_build "$src" "$work/noexcept" -DBUILD_TESTING=OFF -DMAXELEM_PROGRAM=OFF \
  "-DCMAKE_CXX_FLAGS=-fno-exceptions -fno-rtti" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --install "$work/noexcept" --prefix "$work/noexcept-prefix" --component dev >/dev/null
g++ -std=c++20 -O2 -Wall -Wextra -Werror -fno-exceptions -fno-rtti -o "$work/noexcept-caller" \
  "$work/noexcept.cpp" -I"$work/noexcept-prefix/include" \
  "$(find "$work/noexcept-prefix" -name libmaxelem.a)" || fail "no exceptions: the caller does not build"
mkdir "$work/noexcept-dir"
"$work/noexcept-caller" "$work/noexcept-dir" >"$work/out" 2>&1 ||
  fail "no exceptions: exit status $?: $(cat "$work/out")"
printf '%s\n' "file: 5 -3 12 in.txt:2: not an integer: 'x', code 1" "missing: 1" \
  "stream: 7 8 clean" "memory: 1 2 3 clean" \
  "allocations: 3, each failure ends the walk with the code of memory" |
  diff - "$work/out" >"$work/diff" || fail "no exceptions: printed otherwise: $(cat "$work/diff")"
echo "no exceptions: a file, a missing one, a stream, text in memory, and each of the" \
  "enumerator's own allocations failing, with the code of memory"
gcc -std=c99 -O2 -Wall -Wextra -Wpedantic -Werror -o "$work/walk-noexcept" "$work/walk.c" \
  -I"$work/noexcept-prefix/include" "$(find "$work/noexcept-prefix" -name libmaxelem.a)" -lstdc++ -lm
run_c "C99, the archive built without exceptions" "$work/walk-noexcept"
