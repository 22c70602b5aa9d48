# The second example, examples/walk: codes, lines, moves, a vector, a shared object that unloads
# The files: name, its bytes (printf), and what walk says of it after "NAME: ".
walks=(
  "missing||0 values, sum 0, no such file, line 0"
  "folder||0 values, sum 0, a folder, line 0"
  "bad|1 2\n3x 4\n|2 values, sum 3, not an integer, line 2"
  "range|7\n\n-2147483649 5\n|1 values, sum 7, out of range, line 3"
  "empty||0 values, sum 0, clean, line 0"
  "utf16|\xff\xfe1\x00\n\x002\x00\n\x00\n\x00-\x009\x00x\x00|2 values, sum 3, not an integer, line 4"
  "utf16-clean|\xfe\xff\x00-\x004\x00\n\x002\x000|2 values, sum 16, clean, line 0"
  "long|$(seq 1 100000 | tr '\n' ' ')|100000 values, sum 5000050000, clean, line 0"
)
mkdir "$work/walks" "$work/walks/folder"
names=()
printf 'maxelem %s\n' "$version" >"$work/walks.want"
for w in "${walks[@]}"; do
  IFS='|' read -r name bytes want <<<"$w"
  case $name in missing | folder) ;; *) printf %b "$bytes" >"$work/walks/$name" ;; esac
  names+=("$name")
  echo "$name: $want" >>"$work/walks.want"
done
echo "shared object: the same sums, unloaded" >>"$work/walks.want"
# run_walk WHAT EXE SO: walk EXE with the shared object SO on the files, as the table says; SO
# must export nothing of the library's and have no unique symbol, which would keep it loaded.
run_walk() {
  local what=$1 exe=$2 so=$3
  (cd "$work/walks" && "$exe" "$so" "${names[@]}") >"$work/out" 2>&1 ||
    fail "$what: exit status $?: $(cat "$work/out")"
  diff "$work/walks.want" "$work/out" >"$work/diff" || fail "$what: printed otherwise: $(cat "$work/diff")"
  nm -DC --defined-only "$so" | grep -i maxelem && fail "$what: $so exports the library's names above"
  readelf --dyn-syms -W "$so" | grep -w UNIQUE && fail "$what: $so has the unique symbols above"
  echo "$what: ${#names[@]} files as expected; $so exports none of the library and is unloaded"
}
cmake_build "$work/walk" "$work/walk/build" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DCMAKE_CXX_FLAGS="-Wall -Wextra -Wpedantic"
run_walk "walk, CMake" "$work/walk/build/walk" "$work/walk/build/libsum.so"
# Unoptimised, where the header's inline functions are compiled into the shared object: its own
# and hidden, through the CMake target and from plain compiler commands, by GCC and by clang,
# without -fvisibility-inlines-hidden.
cmake_build "$work/walk" "$work/walk/debug" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
run_walk "walk, CMake Debug" "$work/walk/debug/walk" "$work/walk/debug/libsum.so"
for cxx in g++ clang++; do
  "$cxx" -std=c++20 -O0 -fPIC -shared -Wall -Wextra -Werror \
    -o "$work/sum-$cxx.so" "$work/walk/sum.cpp" "${pc[@]}"
  run_walk "walk, $cxx -O0 shared object" "$work/walk/build/walk" "$work/sum-$cxx.so"
done
