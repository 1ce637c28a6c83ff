// Prints the thread count OpenMP's runtime reads from this process's
// environment beside the one the library reads: "OPENMP LIBRARY". Started
// by threadsettingprocess_test, a value of OMP_NUM_THREADS a start.
#include <omp.h>

#include <cstdio>

#include "render/threadcount.h"

int main() {
  std::printf("%d %d\n", omp_get_max_threads(), zoomqt::runthreadcount());
  return 0;
}
