# Cross-compiles for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu, and runs what it builds
# under qemu-aarch64 (package qemu-user).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
