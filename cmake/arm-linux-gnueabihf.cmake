# Cross build for 32-bit ARM Linux, ARMv7 with hardware floating point as
# Debian's armhf (the compiler's defaults: -march=armv7-a+fp, VFPv3-D16,
# Thumb-2), with Debian's g++-arm-linux-gnueabihf, run under qemu-arm. long
# double is double there: the extended format is computed in software, in
# 64-bit halves (no 128-bit integer type). Doubles go to the VFP unit, which
# Linux runs with IEEE 754 denormals (no flush-to-zero).
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(crosstriple arm-linux-gnueabihf)
set(crossqemu qemu-arm)
# -Wno-restrict: GCC 12's false alarm on "text" + std::string inlined at -O3
# for 32-bit targets (GCC bug 105329); the other builds keep the warning.
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross-linux.cmake)
