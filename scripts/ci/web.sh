#!/usr/bin/env bash
# The page (web/, tools/web) in a real browser: Debian's chromium, headless,
# driven by playwright-core from the npm registry (its version pinned in
# tests/web/package-lock.json, installed with npm ci), against the page's
# folder served by scripts/serve-web. tests/web/pagecheck.mjs checks a
# cross-origin isolated run at full speed (threads; its three files equal
# the recorded sums, its final screen's PNG and canvas equal to the native
# zoomqt-view --png), a paced one that Space pauses and the keys and
# buttons step (each canvas equal to the matching --frames PNG, the legend
# as zoomqt-legend draws it, a screenshot), and the page served without
# cross-origin isolation: one thread, said, paused and stepped all the same.
# Needs: chromium, nodejs and npm, emscripten, imagemagick (scripts/setup-machine test).
set -euo pipefail
cd "$(dirname "$0")/../.."

native=${BUILD_DIR:-build/release}
if [[ ! -x $native/bin/zoomqt-view || ! -x $native/bin/zoomqt-legend || ! -x $native/bin/zoomqt ]]; then
  echo "== building the native references in $native"
  cmake -S . -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
  cmake --build "$native" --target zoomqt zoomqt-view zoomqt-legend
fi

echo "== the page: cmake --preset wasm, its targets"
cmake --preset wasm > /dev/null
cmake --build --preset wasm --target zoomqt-page
page=build/wasm/web
ls -l "$page"

# playwright-core 1.66 needs node 20 or later, and npm to install it (both
# with the machine's nodejs 20; Debian 12's own nodejs is 18, without npm).
command -v npm > /dev/null || { echo "FAIL: no npm (it comes with node 20)"; exit 1; }
echo "== playwright-core from tests/web/package-lock.json"
work=build/web-check
rm -rf "$work"
mkdir -p "$work"
cp tests/web/package.json tests/web/package-lock.json tests/web/*.mjs "$work/"
(cd "$work" && npm ci --no-audit --no-fund --loglevel=error)

echo "== chromium $(chromium --version 2> /dev/null | head -n 1), node $(node --version)"
node "$work/pagecheck.mjs" --page "$page" --bin "$native/bin" --sums tests/data/reference.sha256 \
  --work "$work/runs" --serve scripts/serve-web
