// How many threads a run renders with: the processors this process may run
// on, unless OMP_NUM_THREADS says otherwise. The output does not depend on
// it.
//
// OMP_NUM_THREADS is read as OpenMP's runtime (GCC's libgomp) reads it, so
// that it means what it meant when the count came from there: a list of
// positive decimal numbers separated by commas, each with optional white
// space around it and an optional '+', of which the first is the count
// ("4", " 4 ", "+4", "4,2"). Anything else ("", "0", "-1", "4x", "4,"), and
// a count too large for an int, leaves the processors' count.
#pragma once

namespace zoomqt {

// Whether this build can start threads at all: not WebAssembly built
// without them, whose runs and tests keep to the one thread they have.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool WITHTHREADS = false;
#else
inline constexpr bool WITHTHREADS = true;
#endif

// The count an OMP_NUM_THREADS value gives, or 0 when it gives none (null
// for unset, or not of the form above).
int threadsetting(const char* value);

// The processors this process may run on: its affinity mask on Linux and
// Windows, the hardware's count elsewhere, and 1 where the build has no
// threads (WebAssembly without them); at least 1.
int availablecores();

// The thread count a run uses: threadsetting(OMP_NUM_THREADS) if it gives
// one, else availablecores(); 1 where the build has no threads. Read each
// time it is called (a run reads it once, when it is made).
int runthreadcount();

}  // namespace zoomqt
