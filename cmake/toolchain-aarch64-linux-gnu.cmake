# Cross-compiles for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu, and runs what it builds
# under qemu-aarch64 (package qemu-user).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static, so that qemu runs each executable without being told where the target's libraries are.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# ctest runs every test through qemu, and the end-to-end tests start the program through it too.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
