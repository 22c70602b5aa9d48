# Cross-compiles for IBM Z Linux (s390x, 64-bit and big-endian) with Debian's g++-s390x-linux-gnu,
# and runs what it builds under qemu-s390x (package qemu-user).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)

set(CMAKE_C_COMPILER s390x-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)

set(CMAKE_FIND_ROOT_PATH /usr/s390x-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static, so that qemu runs each executable without being told where the target's libraries are.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# ctest runs every test through qemu, and the end-to-end tests start the program through it too.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x)
