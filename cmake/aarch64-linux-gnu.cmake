# Cross build for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu, run
# under qemu-aarch64. long double is binary128 there: the extended format is
# computed in software.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(crosstriple aarch64-linux-gnu)
set(crossqemu qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross-linux.cmake)
