# WebAssembly with Debian's Emscripten (3.1.6: its clang 14 and libc++ 13),
# on Debian's own toolchain file. The programs and the test programs are
# node programs (cmake/wasm32-targets.cmake); ctest and the test discovery
# run them with node, as that file sets CMAKE_CROSSCOMPILING_EMULATOR. long
# double is binary128 there: the extended format is computed in software,
# with the compiler's unsigned __int128. The build has no threads (a run
# renders on one: render/threadcount.h) and no screen file.
set(EMSCRIPTEN_SYSTEM_PROCESSOR wasm32)
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set(ZOOMQT_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source to build with the tests")

# Exceptions are caught (the output files' errors, the tools' usage errors),
# which Emscripten leaves out unless asked, at compile and at link time.
# Every file first sees what libc++ 13 lacks of the C++20 library the code
# uses (a stand-in that steps aside where the library has it).
set(CMAKE_CXX_FLAGS_INIT "-fexceptions -include ${CMAKE_CURRENT_LIST_DIR}/wasm32-libcxx13.h")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions -sALLOW_MEMORY_GROWTH=1")
# emcc's link step runs node scripts that need acorn, which Debian keeps in
# /usr/share/nodejs, outside node's own search path.
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
