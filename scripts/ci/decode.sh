#!/usr/bin/env bash
# zoomqt-decode's steps beyond ctest: the bad-input tests and a bounded
# libFuzzer run under ASan and UBSan, then the real run's files through the
# program and the decoder's speed beside the coder's.
set -euo pipefail
step() { printf '\n== decode: %s\n' "$*"; }

step "configure and build the fuzz preset (clang++, libFuzzer, ASan, UBSan)"
cmake --preset fuzz
# The test programs of the decoder-input group (tests/CMakeLists.txt).
cmake --build --preset fuzz --target zoomqt_decode_fuzzer zoomqt-fuzzseeds zoomqt_decodeinput_tests zoomqt_decodesweep_tests

step "broken files, truncations and bit flips under ASan and UBSan"
ctest --preset decoder-input

step "seed corpus from made-up runs, sound and broken"
seeds=build/fuzz/seeds
corpus=build/fuzz/corpus
rm -rf "$seeds" "$corpus"
mkdir -p "$corpus"
build/fuzz/fuzz/zoomqt-fuzzseeds "$seeds"

step "fuzzing the decoder for 60 seconds"
build/fuzz/fuzz/zoomqt_decode_fuzzer -max_total_time=60 -rss_limit_mb=2048 -print_final_stats=1 "$corpus" "$seeds"

step "build zoomqt, zoomqt-decode and the benchmark (release preset)"
[ -f build/release/build.ninja ] || cmake --preset release
cmake --build --preset release --target zoomqt zoomqt-decode zoomqt_decode_bench

step "a real run through zoomqt-decode"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && "$OLDPWD/build/release/bin/zoomqt")
build/release/bin/zoomqt-decode --verify --check --stats "$work"
build/release/bin/zoomqt-decode --png "$work/png" --gif "$work/zoom.gif" --sheet "$work/sheet.png" "$work"
test "$(ls "$work/png" | wc -l)" -eq 44
ls -l "$work/zoom.gif" "$work/sheet.png"
# The real run's videos, scaled and in part, as ffprobe reads them, and
# from a pipe.
build/release/bin/zoomqt-decode --video "$work/zoom.mp4" --scale 4 "$work"
test "$(build/release/bin/zoomqt-decode -q --video - --fps 25 "$work" | ffprobe -v error -count_frames \
  -show_entries stream=codec_name,nb_read_frames -of csv=p=0 -i -)" = "h264,44"
build/release/bin/zoomqt-decode --video "$work/part.mkv" --range 20-43 --scale 2 "$work"
probe() { ffprobe -v error -count_frames -select_streams v:0 -of csv=p=0 \
  -show_entries stream=codec_name,width,height,nb_read_frames "$1"; }
test "$(probe "$work/zoom.mp4")" = "h264,768,768,44"
test "$(probe "$work/part.mkv")" = "ffv1,384,384,24"
ls -l "$work/zoom.mp4" "$work/part.mkv"
status=0
head -c 1000 "$work/ZOOMQT.005" > "$work/cut.005" && mv "$work/cut.005" "$work/ZOOMQT.005"
build/release/bin/zoomqt-decode --check "$work" || status=$?
test "$status" -eq 1
echo "a cut stream file gives exit status $status"
status=0
build/release/bin/zoomqt-decode --verify "$work" || status=$?
test "$status" -eq 1
echo "--verify names it and gives exit status $status"

step "decoding and checking a whole run beside coding it"
build/release/bench/zoomqt_decode_bench | tee "$work/bench.txt"
awk '/^BM_CodeWholeZoom/ {code=$2} /^BM_DecodeAndCheckWholeZoom/ {decode=$2}
     END {if (code > 0) printf "decode and check / code = %.5f (1 : %.0f)\n", decode / code, code / decode}' \
  "$work/bench.txt"
