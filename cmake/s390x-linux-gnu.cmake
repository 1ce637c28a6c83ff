# Cross build for 64-bit IBM Z Linux (big-endian) with Debian's
# g++-s390x-linux-gnu; the programs and tests run under qemu-user with the
# cross C library. long double is binary128 there, so the extended format is
# computed in software.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/s390x-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x -L /usr/s390x-linux-gnu)
# No s390x GoogleTest is installed: build Debian's own source with the tests.
set(ZOOMQT_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source to build with the tests")
