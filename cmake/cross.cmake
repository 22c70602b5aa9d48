# What the cross toolchains share, once each has named its target system and processor: Debian's
# cross compilers and the target's own libraries and headers; executables linked statically, so
# that each runs on its own, without the target's libraries or the compiler's DLLs beside it; and
# how ctest runs them: through qemu-user for Linux (the end-to-end tests start the program
# through it too), and for Windows through wine (MAXELEM_WINE, the loader), quiet and in a prefix
# of the build's own, which CMakeLists.txt makes once.
if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  # The -posix compilers: GoogleTest does not build with the win32 thread model.
  set(maxelem_triple ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)
  set(maxelem_threads -posix)
  set(CMAKE_RC_COMPILER ${maxelem_triple}-windres)
  set(MAXELEM_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix")
else()
  set(maxelem_triple ${CMAKE_SYSTEM_PROCESSOR}-linux-gnu)
  set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${CMAKE_SYSTEM_PROCESSOR})
endif()
set(CMAKE_C_COMPILER ${maxelem_triple}-gcc${maxelem_threads})
set(CMAKE_CXX_COMPILER ${maxelem_triple}-g++${maxelem_threads})
set(CMAKE_FIND_ROOT_PATH /usr/${maxelem_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
