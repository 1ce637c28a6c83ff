# Cross build for 64-bit IBM Z Linux, big-endian, with Debian's
# g++-s390x-linux-gnu, run under qemu-s390x. long double is binary128 there:
# the extended format is computed in software.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(crosstriple s390x-linux-gnu)
set(crossqemu qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross-linux.cmake)
