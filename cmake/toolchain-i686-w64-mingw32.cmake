# Cross-compiles for 32-bit Windows with Debian's mingw-w64 (package g++-mingw-w64-i686), and
# runs what it builds under wine (packages wine and wine32:i386).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(MAXELEM_WINE wine)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
