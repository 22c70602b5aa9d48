# The example against the source tree, by add_subdirectory and by FetchContent
mkdir "$work/parent"
cat >"$work/parent/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(parent LANGUAGES CXX)
add_library(enor INTERFACE)  # a target of the parent's own, of the name the library once had
add_subdirectory("$src" maxelem EXCLUDE_FROM_ALL)
add_executable(stats "$work/stats/stats.cpp")
target_link_libraries(stats PRIVATE maxelem::enor)  # the name before 2.0
EOF
cmake_build "$work/parent" "$work/parent/build"
run_cases "add_subdirectory" "$work/parent/build/stats"

# FetchContent: the library alone unless the program is asked for.
mkdir "$work/fetch"
cat >"$work/fetch/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(fetch LANGUAGES CXX)
include(FetchContent)
FetchContent_Declare(maxelem SOURCE_DIR "$src")
FetchContent_MakeAvailable(maxelem)
add_executable(stats "$work/stats/stats.cpp")
target_link_libraries(stats PRIVATE maxelem::maxelem)
EOF
cmake_build "$work/fetch" "$work/fetch/build"
run_cases "FetchContent" "$work/fetch/build/stats"
[ ! -e "$work/fetch/build/_deps/maxelem-build/maxelem" ] || fail "FetchContent built the program"
cmake_build "$work/fetch" "$work/fetch/build" -DMAXELEM_PROGRAM=ON
[ -x "$work/fetch/build/_deps/maxelem-build/maxelem" ] ||
  fail "FetchContent with MAXELEM_PROGRAM=ON did not build the program"
echo "FetchContent: the library alone, and the program with MAXELEM_PROGRAM=ON"
