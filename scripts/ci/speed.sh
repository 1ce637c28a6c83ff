#!/usr/bin/env bash
# CI steps of the fast renderer beyond ctest: the differential test of the
# exact double step against the extended-format model at full size (10^9
# operand checks over the random and built families, and every step of the
# orbits of all 44 frames), then one short side-by-side timing of zoomqt
# against zoomqt-reference for the log.
set -euo pipefail

build=build/release
if [[ ! -x "$build/tests/zoomqt_speed_tests" || ! -x "$build/bin/zoomqt-reference" ]]; then
  echo "== building $build"
  cmake --preset release
  cmake --build --preset release
fi

# 16 families x 66.7e6 operands, about 10^9 operands, each through every
# kernel's form of the step the processor runs (portable, AVX2, AVX-512).
echo "== differential test: 66.7e6 operands per family and form, all frames replayed"
ZOOMQT_DIFFERENTIAL_OPERANDS=66.7e6 ZOOMQT_REPLAY_FRAMES=all ZOOMQT_REPLAY_STRIDE=1 \
  ctest --test-dir "$build" --output-on-failure -L '^exact-step$'

echo "== whole runs, side by side (1 run each)"
scripts/bench-speed 1 "$build"
