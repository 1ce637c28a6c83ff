# Cross build for 32-bit x86 Linux with Debian's g++-i686-linux-gnu. Its
# programs and tests run natively on x86-64, with Debian's i386 C and C++
# runtimes (libc6-i386, lib32stdc++6, lib32gcc-s1). long double is the x87
# format there, and the x87 unit computes the extended format itself; doubles
# are computed in SSE2 (-msse2 -mfpmath=sse): in the x87 unit, a double
# operation would round twice (FLT_EVAL_METHOD 2), which the fast step in
# doubles rules out (render/numeric.h stops a build without them). There is
# no 128-bit integer type: the software extended format, which the tests
# compare with the x87 unit here, works in 64-bit halves.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(crosstriple i686-linux-gnu)
set(crossqemu "")
# -Wno-restrict: GCC 12's false alarm on "text" + std::string inlined at -O3
# for 32-bit targets (GCC bug 105329); the other builds keep the warning.
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -Wno-restrict")
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross-linux.cmake)
