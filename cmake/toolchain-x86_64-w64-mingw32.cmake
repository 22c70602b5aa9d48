# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (package g++-mingw-w64-x86-64), and
# runs what it builds under 64-bit wine (package wine64), with that loader itself: Debian's `wine`
# starts the 32-bit one first whenever wine32 is installed. Its prefix is then a 64-bit one.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
find_program(MAXELEM_WINE NAMES wine64 wine PATHS /usr/lib/wine /usr/lib64/wine)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
