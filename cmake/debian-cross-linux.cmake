# What Debian's cross toolchains for Linux targets share: the compiler
# <triple>-g++, the target's C library under /usr/<triple>, programs and
# tests run under qemu-user with that library (or natively, where crossqemu
# is empty), and GoogleTest built from Debian's source (no GoogleTest is
# packaged for the target). The including toolchain file sets
# CMAKE_SYSTEM_PROCESSOR, crosstriple and crossqemu.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER ${crosstriple}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${crosstriple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(crossqemu)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${crossqemu} -L /usr/${crosstriple})
endif()
set(ZOOMQT_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source to build with the tests")
