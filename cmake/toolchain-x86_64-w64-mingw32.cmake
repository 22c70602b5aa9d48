# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (package g++-mingw-w64-x86-64), and
# runs what it builds under 64-bit wine (package wine64).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The -posix compilers: GoogleTest does not build with the win32 thread model.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static, so that each .exe runs on its own, without the compiler's DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# The 64-bit loader itself: Debian's `wine` starts the 32-bit one first whenever wine32 is
# installed. Its prefix, of the build's own, is then a 64-bit one.
find_program(MAXELEM_WINE NAMES wine64 PATHS /usr/lib/wine /usr/lib64/wine)
if(NOT MAXELEM_WINE)
  set(MAXELEM_WINE wine)
endif()

# ctest runs every test through wine: quiet (WINEDEBUG=-all), without the prompts to install
# Mono and Gecko, and in a prefix of the build's own, which CMakeLists.txt makes once.
set(MAXELEM_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix")
set(CMAKE_CROSSCOMPILING_EMULATOR
    env "WINEPREFIX=${MAXELEM_WINEPREFIX}" WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml="
    "${MAXELEM_WINE}")
