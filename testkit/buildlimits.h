// What some builds cannot do that a few tests need. Such a test runs what it
// can and then says "skipped: REASON" with the reason given here, rather
// than fail where the build lacks the means, or pass without looking.
#pragma once

#include "render/threadcount.h"

namespace zoomqt::testkit {

// No thread can be started: WebAssembly built without threads.
inline constexpr const char* NOTHREADS = WITHTHREADS ? nullptr : "skipped: this build has no threads";

#if defined(__EMSCRIPTEN__)
// GoogleTest captures standard error by redirecting file descriptor 2,
// which the WebAssembly build's standard error (node's own) does not use.
inline constexpr const char* NOSTDERRCAPTURE = "skipped: standard error cannot be captured under node";
// Node's file system as the WebAssembly build sees it (NODERAWFS) makes no
// hard links.
inline constexpr const char* NOHARDLINKS = "skipped: no hard links in node's file system as this build sees it";
// The screen file's operations are those of screenfileio_none.cpp.
inline constexpr const char* NOSCREENFILE = "skipped: this build has no shared screen";
// WebAssembly's arithmetic rounds to nearest only: nothing can perturb it.
inline constexpr const char* NOROUNDINGMODES = "skipped: WebAssembly rounds to nearest only";
// Emscripten's layer over node's files refuses names some bytes short of
// the limit the file system itself keeps (and pathconf reports).
inline constexpr const char* NOLONGNAMES = "skipped: Emscripten refuses names near the file system's limit";
#else
inline constexpr const char* NOSTDERRCAPTURE = nullptr;
inline constexpr const char* NOHARDLINKS = nullptr;
inline constexpr const char* NOSCREENFILE = nullptr;
inline constexpr const char* NOROUNDINGMODES = nullptr;
inline constexpr const char* NOLONGNAMES = nullptr;
#endif

}  // namespace zoomqt::testkit
