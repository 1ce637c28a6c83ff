#!/usr/bin/env bash
# zoomqt-view in a real window under Xvfb: run zoomqt through the viewer,
# wait until the run has ended (the window's title says so), capture the
# window and check that it shows the final screen. Then the viewer's cost to
# the writer, as a ratio (scripts/bench-view).
# Needs: xvfb xauth x11-apps (xwd) x11-utils (xwininfo) xdotool imagemagick.
set -euo pipefail

build=${BUILD_DIR:-build/release}
if [[ ! -x $build/bin/zoomqt-view || ! -x $build/tests/zoomqt_windowcheck ]]; then
  echo "== building in $build"
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
  cmake --build "$build" -j"$(( $(nproc) < 4 ? $(nproc) : 4 ))" --target zoomqt zoomqt-view zoomqt_windowcheck
fi
build=$(cd "$build" && pwd)
repo=$(pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== zoomqt-view --help"
"$build/bin/zoomqt-view" --help | tail -n 2

echo "== watching a run under Xvfb"
cd "$work"
# Waits until the X server answers; xvfb-run may hand over a server that is
# still starting.
cat > xready <<'READY'
for _ in $(seq 1 100); do xwininfo -root > /dev/null 2>&1 && exit 0; sleep 0.1; done
echo "the X server $DISPLAY does not answer"; exit 1
READY
xvfb-run -a -s "-screen 0 1280x1024x24" bash -euo pipefail -c '
  build=$1
  bash "$2"
  "$build/bin/zoomqt-view" --keep > view.out 2> view.err &
  viewer=$!
  title="zoomqt-view: zoomqt ended, status 0"
  for _ in $(seq 1 1800); do
    xwininfo -name "$title" > /dev/null 2>&1 && break
    kill -0 $viewer 2> /dev/null || { echo "viewer ended early"; cat view.out view.err; exit 1; }
    sleep 0.5
  done
  xwininfo -name "$title" | grep -E "Width|Height"
  sleep 1  # a few refreshes after the title changed
  xwd -silent -name "$title" > window.xwd
  # The keys: S saves a screenshot under a new name, Q closes the window.
  window=$(xdotool search --name "$title" | head -n 1)
  xdotool windowfocus --sync "$window"
  : > zoomqt-screen-001.png  # taken: the screenshot must not replace it
  xdotool key s
  for _ in $(seq 1 50); do grep -q "saved" view.out && break; sleep 0.2; done
  xdotool key q
  wait $viewer
' _ "$build" "$work/xready"
cat view.out
screen=$(sed -n 's/^zoomqt-view: screen file \(.*\) kept$/\1/p' view.out)
convert xwd:window.xwd png24:window.png
"$build/tests/zoomqt_windowcheck" window.png "$screen"
sha256sum ZOOMQT.005 ZOOMQT.006 ZOOMQT.007

echo "== the screenshot (S) and --png, against the window's screen file"
"$build/bin/zoomqt-view" --screen "$screen" --png fromfile.png
[[ ! -s zoomqt-screen-001.png ]] || { echo "screenshot replaced a file"; exit 1; }
cmp zoomqt-screen-002.png fromfile.png
echo "screenshot zoomqt-screen-002.png is the final screen"
mkdir second && cd second
"$build/bin/zoomqt-view" --png final.png
cmp final.png ../fromfile.png
echo "zoomqt-view --png of a second run gives the same final screen"
cd ..

echo "== watching a screen file while zoomqt draws it, on a display with room for factor 2"
mkdir third && cd third
cp "$screen" screen  # an ended screen for the viewer to open before the writer starts
rm -f "$screen"
xvfb-run -a -s "-screen 0 2560x1600x24" bash -euo pipefail -c '
  build=$1
  bash "$2"
  waittitle() {
    for _ in $(seq 1 "$2"); do xwininfo -name "$1" > /dev/null 2>&1 && return 0; sleep 0.2; done
    echo "no window titled \"$1\""; return 1
  }
  "$build/bin/zoomqt-view" --screen screen > view.out 2>&1 &
  viewer=$!
  waittitle "zoomqt-view: screen (ended)" 100
  # One thread keeps the run long enough to see it drawing.
  OMP_NUM_THREADS=1 ZOOMQT_SCREEN=screen "$build/bin/zoomqt" &
  writer=$!
  waittitle "zoomqt-view: screen (drawing)" 50
  echo "the title says drawing while zoomqt runs"
  wait $writer
  waittitle "zoomqt-view: screen (ended)" 50
  xwininfo -name "zoomqt-view: screen (ended)" | grep -E "Width|Height"
  sleep 1
  xwd -silent -name "zoomqt-view: screen (ended)" > window.xwd
  kill $viewer
  wait $viewer
' _ "$build" "$work/xready"
convert xwd:window.xwd png24:window.png
"$build/tests/zoomqt_windowcheck" window.png screen
for f in ZOOMQT.005 ZOOMQT.006 ZOOMQT.007; do cmp "$f" "../$f"; done
echo "output files of the watched run are the same as the first run's"
cd "$repo"

echo "== the writer's run time with a viewer watching / without"
scripts/bench-view --runs "${VIEW_BENCH_RUNS:-3}"

if [[ -x $build/bench/sharedscreen_bench ]]; then
  echo "== a whole run with a screen file / without"
  "$build/bench/sharedscreen_bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
fi
