# Cross-compiles for IBM Z Linux (s390x, 64-bit and big-endian) with Debian's g++-s390x-linux-gnu,
# and runs what it builds under qemu-s390x (package qemu-user).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
