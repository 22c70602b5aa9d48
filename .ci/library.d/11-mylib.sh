# A library of a caller's that takes maxelem by FetchContent at this commit and installs itself
commit=$(git -C "$src" rev-parse HEAD)
mkdir -p "$work/mylib" "$work/myapp"
cat >"$work/mylib/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(mylib LANGUAGES CXX)
include(FetchContent)
set(MAXELEM_INSTALL ON)  # maxelem's export set, which mylib's refers to
FetchContent_Declare(maxelem GIT_REPOSITORY "file://$src" GIT_TAG $commit)
FetchContent_MakeAvailable(maxelem)
add_library(mylib STATIC mylib.cpp)
target_include_directories(mylib PUBLIC \$<BUILD_INTERFACE:\${PROJECT_SOURCE_DIR}>
  \$<INSTALL_INTERFACE:include>)
target_link_libraries(mylib PRIVATE maxelem::maxelem)
add_library(enor INTERFACE)  # mylib's own target of that name
install(TARGETS mylib EXPORT mylib-targets ARCHIVE DESTINATION lib)
install(FILES mylib.h DESTINATION include)
install(EXPORT mylib-targets NAMESPACE mylib:: DESTINATION lib/cmake/mylib)
install(FILES mylib-config.cmake DESTINATION lib/cmake/mylib)
EOF
cat >"$work/mylib/mylib-config.cmake" <<'EOF'
include(CMakeFindDependencyMacro)
find_dependency(maxelem 2)
include("${CMAKE_CURRENT_LIST_DIR}/mylib-targets.cmake")
EOF
printf '#pragma once\nlong long mylib_sum(const char* file);\n' >"$work/mylib/mylib.h"
cat >"$work/mylib/mylib.cpp" <<'EOF'
#include "mylib.h"

#include <maxelem/enor.h>
#include <maxelem/values.h>

long long mylib_sum(const char* file) {
  maxelem::Enor e(file);
  long long sum = 0;
  for (const int v : maxelem::values(e)) sum += v;
  return sum;
}
EOF
cat >"$work/myapp/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(myapp LANGUAGES CXX)
find_package(mylib CONFIG REQUIRED)
add_executable(myapp myapp.cpp)
target_link_libraries(myapp PRIVATE mylib::mylib)
EOF
cat >"$work/myapp/myapp.cpp" <<'EOF'
#include <mylib.h>

#include <iostream>

int main(int, char* argv[]) { std::cout << "sum: " << mylib_sum(argv[1]) << '\n'; }
EOF
cmake_build "$work/mylib" "$work/mylib/build"
cmake --install "$work/mylib/build" --prefix "$work/mylib-prefix" >"$work/log" 2>&1 ||
  fail "mylib: install failed: $(cat "$work/log")"
cmake_build "$work/myapp" "$work/myapp/build" -DCMAKE_PREFIX_PATH="$work/mylib-prefix"
[ "$("$work/myapp/build/myapp" "$work/files/valid")" = "sum: 21" ] ||
  fail "myapp: $("$work/myapp/build/myapp" "$work/files/valid" 2>&1)"
[ -z "$(find "$work/mylib-prefix" -name 'maxelem*' -type f -perm -u+x)" ] ||
  fail "mylib installed maxelem's program"
echo "mylib: takes maxelem at commit ${commit:0:12}, installs and exports itself; myapp uses it"
