#!/usr/bin/env bash
# zoomqt-view in a real window under Xvfb: a paced run watched, paused,
# stepped back while paused and resumed, the final screen checked, then
# stepped through with Left, Right, Home, End, comma, period and a number
# typed with Enter, each capture of the window equal to the matching
# --frames PNG; the screenshot key; the legend laid over the window (L),
# equal to zoomqt-legend's picture, and never into a screenshot; full
# screen's status in the corner, gone after a moment, and Esc leaving full
# screen before it closes the window; a viewer started on a screen file
# before it exists, and that file cut short under it. Then the viewer's
# cost to the writer, as ratios (scripts/bench-view).
# Needs: xvfb xauth x11-apps (xwd) x11-utils (xwininfo) xdotool imagemagick
# evilwm (a window manager, for full screen).
set -euo pipefail

build=${BUILD_DIR:-build/release}
if [[ ! -x $build/bin/zoomqt-view || ! -x $build/bin/zoomqt-legend || ! -x $build/tests/zoomqt_windowcheck ]]; then
  echo "== building in $build"
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
  cmake --build "$build" --target zoomqt zoomqt-view zoomqt-legend zoomqt_windowcheck
fi
build=$(cd "$build" && pwd)
repo=$(pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pace=${VIEW_PACE:-8}

echo "== zoomqt-view --help"
"$build/bin/zoomqt-view" --help | tail -n 2

# Helpers for the X session: wait for the server, for a title, capture.
cat > "$work/xhelpers" <<'HELPERS'
for _ in $(seq 1 100); do xwininfo -root > /dev/null 2>&1 && break; sleep 0.1; done
xwininfo -root > /dev/null 2>&1 || { echo "the X server $DISPLAY does not answer"; exit 1; }
waittitle() {  # waittitle PATTERN TENTHS: a window whose title matches the extended regex
  # Only a bound, never a measure: a loaded machine can take many seconds to
  # start a window, so no wait is shorter than 30 s.
  local tenths=$(( $2 < 300 ? 300 : $2 ))
  for _ in $(seq 1 "$tenths"); do
    xdotool search --name "$1" > /dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "no window titled like \"$1\" (titles: $(xdotool search --name zoomqt-view getwindowname %@ 2> /dev/null))"
  [ -f view.out ] && sed 's/^/  viewer: /' view.out
  return 1
}
capture() {  # capture PATTERN FILE.png [SECONDS]
  local window
  window=$(xdotool search --name "$1" | head -n 1)
  sleep "${3:-0.5}"  # a few refreshes after the title changed (the picture is drawn with it)
  xwd -silent -id "$window" > "$2.xwd"
  convert "xwd:$2.xwd" "png24:$2"
  rm -f "$2.xwd"
}
HELPERS

echo "== a paced run watched under Xvfb: pause, resume, end, step"
cd "$work"
start=$(date +%s.%N)
xvfb-run -a -s "-screen 0 1280x1024x24" bash -euo pipefail -c '
  build=$1 pace=$2
  source "$3"
  "$build/bin/zoomqt-view" --pace "$pace" --keep > view.out 2> view.err &
  viewer=$!
  # From frame 2 on there is a finished frame to step back to.
  waittitle "^frame ([2-9]|[1-4][0-9]) of 44, drawing - zoomqt-view$" 150
  window=$(xdotool search --name "zoomqt-view" | head -n 1)
  xdotool windowfocus --sync "$window"
  xdotool key space
  waittitle "^frame [0-9]+ of 44, paused - zoomqt-view$" 50
  held=$(xdotool getwindowname "$window")
  sleep 1
  [[ $(xdotool getwindowname "$window") == "$held" ]] || { echo "the run went on while paused"; exit 1; }
  echo "paused: $held"
  # During the run: back to the newest finished frame and live again.
  xdotool key Left
  waittitle "^frame [0-9]+ of 44 at its end, paused - zoomqt-view$" 50
  xdotool getwindowname "$window" | sed -n "s/^frame \([0-9]*\) of 44 at its end.*/\1/p" > during.frame
  capture "at its end, paused" step-during.png
  echo "stepped back while paused: $(xdotool getwindowname "$window")"
  xdotool key End
  waittitle "^frame [0-9]+ of 44, paused - zoomqt-view$" 50
  xdotool key space
  waittitle "^frame [0-9]+ of 44, drawing - zoomqt-view$" 50
  echo "resumed: $(xdotool getwindowname "$window")"
  waittitle "^frame 44 of 44, ended with status 0 - zoomqt-view$" $(( pace * 30 + 300 ))
  xwininfo -id "$window" | grep -E "Width|Height"
  capture "ended with status 0" final.png
  # Stepping: each key, the title it gives, and a capture for its frame.
  step() {
    xdotool key $1
    waittitle "^frame $2 of 44 at its end, ended with status 0 - zoomqt-view$" 50
    capture "^frame $2 of 44 at its end" "step-$3.png"
  }
  step Home 1 home
  step Right 2 right
  step End 44 end
  step Left 43 left
  step comma 42 comma
  step period 43 period
  # S saves what is shown under a new name.
  : > zoomqt-screen-001.png  # taken: the screenshot must not replace it
  xdotool key s
  saved() { for _ in $(seq 1 50); do [ "$(grep -c saved view.out)" -ge "$1" ] && return 0; sleep 0.2; done; return 1; }
  saved 1
  # A number typed, then Enter; the legend over it, never in a screenshot.
  step "6 Return" 6 six
  xdotool key l
  capture "^frame 6 of 44 at its end" legend-window.png
  xdotool key s
  saved 2
  xdotool key l
  # Esc, not in full screen, closes the window.
  xdotool key Escape
  wait $viewer
' _ "$build" "$pace" "$work/xhelpers"
end=$(date +%s.%N)
cat view.out
awk -v s="$start" -v e="$end" -v p="$pace" 'BEGIN { printf "watched run at --pace %s: %.1f s in the window session\n", p, e - s }'
screen=$(sed -n 's/^zoomqt-view: screen file \(.*\) kept$/\1/p' view.out)
"$build/tests/zoomqt_windowcheck" final.png "$screen"
sha256sum --quiet -c "$repo/tests/data/reference.sha256"
echo "the paced run's files are the recorded ones"

echo "== the stepped captures against --frames of the same screen file"
"$build/bin/zoomqt-view" --screen "$screen" --frames frames
"$build/tests/zoomqt_windowcheck" --frame step-home.png frames/screen-01.png
"$build/tests/zoomqt_windowcheck" --frame step-right.png frames/screen-02.png
"$build/tests/zoomqt_windowcheck" --frame step-end.png frames/screen-44.png
"$build/tests/zoomqt_windowcheck" --frame step-left.png frames/screen-43.png
"$build/tests/zoomqt_windowcheck" --frame step-during.png "frames/screen-$(printf %02d "$(cat during.frame)").png"
"$build/tests/zoomqt_windowcheck" --frame step-comma.png frames/screen-42.png
"$build/tests/zoomqt_windowcheck" --frame step-period.png frames/screen-43.png
"$build/tests/zoomqt_windowcheck" --frame step-six.png frames/screen-06.png

echo "== the labelled picture of the docs, from the same screen file"
"$build/bin/zoomqt-legend" "$screen" legend.png --frame 6
identify -format "%w x %h, %[type]\n" legend.png | grep -x "1024 x 768, Palette" \
  || { echo "zoomqt-legend did not make a 1024 x 768 palette PNG"; exit 1; }
cmp -s legend.png frames/screen-06.png && { echo "zoomqt-legend drew nothing"; exit 1; }
echo "zoomqt-legend: frame 6 with its parts numbered"
"$build/tests/zoomqt_windowcheck" --frame legend-window.png legend.png
echo "the window with L shows the same legend over frame 6"

echo "== full screen under a window manager: the status in its corner, Esc"
# Full screen needs a window manager to make the window as large as the
# display; evilwm is the smallest that does.
if command -v evilwm > /dev/null; then
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -euo pipefail -c '
    build=$1 screen=$2
    source "$3"
    evilwm -fn fixed > /dev/null 2>&1 &
    "$build/bin/zoomqt-view" --screen "$screen" --start 6 > full.out 2>&1 &
    viewer=$!
    waittitle "^frame 6 of 44 at its end, ended \(" 50
    window=$(xdotool search --name "^frame 6 of 44 at its end" | head -n 1)
    xdotool windowfocus --sync "$window"
    size() { xwininfo -id "$window" | awk "/Width:/ { w = \$2 } /Height:/ { h = \$2 } END { print w \"x\" h }"; }
    # After a key the status stands in the corner for a moment: the number
    # typed shows in it, and Esc first drops that number.
    xdotool key f
    for _ in $(seq 1 50); do [[ $(size) == 1280x1024 ]] && break; sleep 0.1; done
    xdotool key 7
    waittitle ", go to 7 \(" 50
    capture ", go to 7 \(" corner.png 0.1  # well within the moment the status stays
    echo "full screen: $(size)"
    xdotool key Escape
    waittitle "^frame 6 of 44 at its end, ended \(" 50
    sleep 2.5
    capture "^frame 6 of 44 at its end" nocorner.png
    [[ $(size) == 1280x1024 ]] || { echo "Esc with a number typed left full screen"; exit 1; }
    xdotool key Escape
    for _ in $(seq 1 50); do [[ $(size) == 1024x768 ]] && break; sleep 0.1; done
    [[ $(size) == 1024x768 ]] || { echo "Esc did not leave full screen: $(size)"; exit 1; }
    echo "Esc left full screen: $(size)"
    xdotool key Escape
    wait $viewer
  ' _ "$build" "$screen" "$work/xhelpers"
  "$build/tests/zoomqt_windowcheck" --corner corner.png frames/screen-06.png
  "$build/tests/zoomqt_windowcheck" --frame nocorner.png frames/screen-06.png
  echo "the status stood in the corner after a key and was gone a moment later; then Esc closed the window"
else
  echo "skipped: no evilwm, the window manager the full-screen check needs (scripts/setup-machine installs it)"
fi

echo "== the screenshot (S) and --png, against the window's screen file"
"$build/bin/zoomqt-view" --screen "$screen" --png fromfile.png
[[ ! -s zoomqt-screen-001.png ]] || { echo "screenshot replaced a file"; exit 1; }
cmp zoomqt-screen-002.png frames/screen-43.png
echo "screenshot zoomqt-screen-002.png is the frame shown, 43"
cmp zoomqt-screen-003.png frames/screen-06.png
echo "screenshot zoomqt-screen-003.png, taken under the legend, is frame 6 alone"
mkdir second && cd second
"$build/bin/zoomqt-view" --png final.png
cmp final.png ../fromfile.png
echo "zoomqt-view --png of a second run gives the same final screen"
cd ..
rm -f "$screen"

echo "== a viewer started before its screen file exists, on a display with room for factor 2"
mkdir third && cd third
xvfb-run -a -s "-screen 0 2560x1600x24" bash -euo pipefail -c '
  build=$1
  source "$2"
  "$build/bin/zoomqt-view" --screen later > view.out 2>&1 &
  viewer=$!
  waittitle "no frame of 44 yet, waiting for later" 100
  echo "the title says it waits for the file"
  ZOOMQT_PACE=2 ZOOMQT_SCREEN=later "$build/bin/zoomqt" &
  writer=$!
  waittitle "^frame [0-9]+ of 44, drawing \(later\) - zoomqt-view$" 50
  echo "the title says drawing while zoomqt runs"
  wait $writer
  waittitle "^frame 44 of 44, ended \(later\) - zoomqt-view$" 50
  xwininfo -name "frame 44 of 44, ended (later) - zoomqt-view" | grep -E "Width|Height"
  capture "ended \(later\)" window.png
  # Cut short under the viewer: the last picture stays, the title says so,
  # and the viewer ends with status 1.
  cp later later.kept
  truncate -s 1000 later
  waittitle "^frame 44 of 44, cut short \(later\) - zoomqt-view$" 50
  capture "cut short" cut.png
  xdotool windowfocus --sync "$(xdotool search --name "cut short" | head -n 1)"
  xdotool key q
  status=0; wait $viewer || status=$?
  [[ $status == 1 ]] || { echo "viewer of a file cut short ended with $status"; cat view.out; exit 1; }
  grep -q "cut short" view.out
  echo "cut short: the title says so, the viewer ends with status 1"
' _ "$build" "$work/xhelpers"
"$build/tests/zoomqt_windowcheck" window.png later.kept
[[ $(compare -metric AE window.png cut.png null: 2>&1) == 0 ]] || { echo "the picture changed when the file was cut short"; exit 1; }
echo "the window kept its last picture after the file was cut short"
for f in ZOOMQT.005 ZOOMQT.006 ZOOMQT.007; do cmp "$f" "../$f"; done
echo "output files of the watched run are the same as the first run's"
cd "$repo"

echo "== the writer's run time with a viewer watching / without"
scripts/bench-view --runs "${VIEW_BENCH_RUNS:-3}" --pace "${VIEW_BENCH_PACE:-3}"

if [[ -x $build/bench/sharedscreen_bench ]]; then
  echo "== a whole run with a screen file / without"
  "$build/bench/sharedscreen_bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
fi
