#!/usr/bin/env bash
# CI steps of the orbit kernels beyond ctest. The objects built for AVX2 and
# AVX-512 are checked in the -O0 build too, where an inline function of
# external linkage would be emitted as a weak copy that the linker may pick
# over the portable one (scripts/test's ctest checked the release build's).
# Then the whole runs against the recorded sums, at 1, 2 and 7 threads, and
# the fast renderer's frames, with each narrower kernel (ZOOMQT_KERNEL):
# scripts/test ran them with the widest this processor runs. Where the
# processor lacks a kernel, the choice falls to the next narrower one.
set -euo pipefail

if [ "$(uname -m)" != x86_64 ]; then
  echo "== skipped: no kernels built for other instruction sets on $(uname -m)"
  exit 0
fi

echo "== the -O0 objects built for each instruction set define only their entry points"
cmake --preset debug > /dev/null
cmake --build --preset debug --target zoomqtcore_avx2 zoomqtcore_avx512 zoomqttestkit_avx2 zoomqttestkit_avx512
ctest --test-dir build/debug -R '^KernelObjects\.' --output-on-failure

release=build/release
if [[ ! -x "$release/tests/zoomqt_speed_tests" ]]; then
  echo "== building $release"
  cmake --preset release
  cmake --build --preset release
fi
for kernel in avx2 portable; do
  echo "== whole runs and the fast renderer's frames with ZOOMQT_KERNEL=$kernel"
  ZOOMQT_KERNEL=$kernel ctest --test-dir "$release" -R '^(Threads/ThreadCount|FastRenderer)\.' --output-on-failure
done
