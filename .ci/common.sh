# Helpers that .ci/run, .ci/library and .ci/packages source: a failure's message, the commands
# that run a Windows build's programs under wine, and the runs of the programs of .ci/callers,
# which the library's checks make against each build of the library and the packages' against
# the installed one. The runs work in the folder $work, where the callers are copied.
ci_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# fail MESSAGE...: prints it after the script's name, and ends the script.
fail() {
  echo "${0##*/}: $*"
  exit 1
}

# The 64-bit wine loader itself: Debian's `wine` starts the 32-bit one first whenever wine32 is
# installed.
wine64=$(command -v /usr/lib/wine/wine64 || echo wine)
# wine_in PREFIX: sets the array wine to cmake/wine-server.sh in that wine prefix, quiet and
# without the prompts to install Mono and Gecko: `"${wine[@]}" run LOADER PROGRAM...` runs a
# program, starting the prefix's server first; `"${wine[@]}" stop` stops it.
wine_in() {
  wine=(env "WINEPREFIX=$1" WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml="
    sh "$ci_root/cmake/wine-server.sh")
}

# The C interface's functions, all that a shared build exports besides maxelem::v2's.
c_functions='maxelem_(open|open_memory|open_wide|first|next|read|end|current|code|line|message|close)'

# run_plugins WHAT BAD RANGE FLAGS...: two plug-ins that each link the archive (FLAGS), loaded in
# one host, on the files BAD and RANGE: the codes of one compare as errc and as the standard's
# conditions in the other and in the host.
run_plugins() {
  local what=$1 bad=$2 range=$3 plugin
  shift 3
  for plugin in a b; do
    g++ -std=c++20 -O2 -fPIC -shared -Wall -Wextra -Werror -o "$work/plugin-$plugin.so" \
      "$work/plugin.cpp" "$@"
  done
  g++ -std=c++20 -O2 -Wall -Wextra -Werror -o "$work/host" "$work/host.cpp" "$@" -ldl
  "$work/host" "$work/plugin-a.so" "$work/plugin-b.so" "$bad" "$range" >"$work/out" 2>&1 ||
    fail "$what: plug-ins: exit status $?: $(cat "$work/out")"
  printf '%s\n' "categories: three" \
    "bad: host 1 0, other plug-in 1 0, invalid_argument 1, 'not an integer'" \
    "range: host 1 0, other plug-in 1 0, result_out_of_range 1, 'out of range'" |
    diff - "$work/out" >"$work/diff" ||
    fail "$what: plug-ins printed otherwise: $(cat "$work/diff")"
  echo "$what: the codes of one plug-in compare as errc and as the standard's conditions in the" \
    "other and in the host"
}

# run_ways WHAT INJECT COMMAND...: the other ways in and out, a path outside ASCII, a stream and
# the values as a range: COMMAND FOLDER [inject] prints the expected lines; with INJECT "inject",
# an allocation fails at each allocation of a bad word's walk too.
run_ways() {
  local what=$1 inject=$2
  shift 2
  rm -rf "$work/ways-dir" && mkdir "$work/ways-dir"
  "$@" "$work/ways-dir" $inject >"$work/out" 2>&1 || fail "$what: exit status $?: $(cat "$work/out")"
  {
    printf '%s\n' "path: sum 23, clean" "missing path: 1, shown in UTF-8: 1" \
      "stream: 7 1, text:3: not an integer: '2x'" "range: max 14, odd: 3 5"
    [ -z "$inject" ] || echo "allocations: N, each failure ends the walk"
  } | diff - <(tr -d '\r' <"$work/out" | sed 's/^allocations: [1-9][0-9]*,/allocations: N,/') \
    >"$work/diff" || fail "$what: printed otherwise: $(cat "$work/diff")"
  echo "$what: a path outside ASCII, a stream and a range${inject:+, and allocations that fail}"
}

# run_c WHAT COMMAND...: the C interface (walk.c, or walk.py over the shared library): COMMAND,
# run in a fresh folder, walks six files through every function and refuses every null, printing
# the lines expected (the system's reason for the missing file aside).
run_c() {
  local what=$1
  shift
  rm -rf "$work/c-dir" && mkdir "$work/c-dir"
  (cd "$work/c-dir" && "$@") >"$work/out" 2>&1 || fail "$what: exit status $?: $(cat "$work/out")"
  printf '%s\n' "valid: 4 values, sum 21, clean, line 0, ''" \
    "bad: 2 values, sum 3, not an integer, line 2, 'bad:2: not an integer: '3x''" \
    "range: 1 values, sum 7, out of range, line 3, 'range:3: out of range: '-2147483649''" \
    "utf16: 2 values, sum -1, clean, line 0, ''" "outside ASCII: 2 values, sum 42, clean, line 0, ''" \
    "missing: 0 values, sum 0, no such file, line 0, 'missing: cannot open file: REASON'" \
    "memory: 2 values, sum 3, not an integer, line 2, 'text:2: not an integer: '3x''" \
    "nulls: 18 of 18 refused" |
    diff - <(tr -d '\r' <"$work/out" | sed "s/cannot open file: [^']*'/cannot open file: REASON'/") \
      >"$work/diff" || fail "$what: printed otherwise: $(cat "$work/diff")"
  echo "$what: the C interface's walk of six files, a name outside ASCII, text in memory, and" \
    "nulls refused"
}

# cmake_build SOURCE BUILD ARGS...: configures SOURCE in BUILD with Ninja, Release unless ARGS say
# otherwise, and builds it; cmake's output is shown only if it fails.
cmake_build() {
  local source=$1 build=$2
  shift 2
  { cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" &&
    cmake --build "$build"; } >"$work/cmake.log" 2>&1 || fail "$build: $(cat "$work/cmake.log")"
}
