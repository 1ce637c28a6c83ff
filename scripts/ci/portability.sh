#!/usr/bin/env bash
# The build matrix: every supported build must leave the same three files.
# Each build is a CMake workflow preset (CMakePresets.json): configure,
# build, and the tests that build runs, chosen by ctest label; one command,
# `cmake --workflow --preset NAME`, reproduces it. Then the zoom runs once in
# a directory of its own (under qemu-user or wine for the cross builds) and
# its files are compared with the SHA-256 sums recorded in
# tests/data/reference.sha256. The Windows build also runs zoomqt-reference
# and zoomqt-decode's check, stats and JSON; the WebAssembly build runs under
# node and refuses a shared screen; the Release and Debug builds' programs
# also run on a processor without AVX2 (qemu-x86_64 -cpu Nehalem), where no
# code built for AVX2 may run. Last, two whole runs at the same time in two
# directories must give the files of one alone.
#
# Run from the repository root. Environment:
#   MATRIX_BUILDS               space-separated subset of the build names below
#   MATRIX_FULL=1               every build runs all 44 frames, however long it takes
#   CMAKE_BUILD_PARALLEL_LEVEL  build parallelism, as for every build (default: Ninja's)
set -euo pipefail

root=$(pwd)
reference=$root/tests/data/reference.sha256
runs=$root/build/matrix-runs
wanted=${MATRIX_BUILDS:-}

# name | workflow preset (- for none: the programs of a build made above) |
# frames of its run (44: whole). A row's programs are those of build/NAME,
# NAME its configure preset, but for the rows that run another build's
# programs on a processor without AVX2 (builtof). The Release build is the
# one scripts/test built and tested whole; here it runs the x87 comparison at
# 10^8 pairs per operation. A build whose whole run does not fit CI's time
# runs its first frames (its log says so), checked against the same prefix
# of the whole run; MATRIX_FULL=1 runs all 44 everywhere.
matrix=(
  "release|differential|44"
  "debug|debug|44"
  "clang|clang|44"
  "native|native|44"
  "portable|portable|44"
  "asan-ubsan|asan-ubsan|44"
  "arm64|arm64|44"
  "s390x|s390x|20"
  "windows|windows|44"
  "i686|i686|44"
  "armhf|armhf|18"
  "wasm|wasm|44"
  "nehalem|-|12"
  "nehalem-debug|-|10"
)

step() { printf '\n=== %s\n' "$*"; }
now() { date +%s; }

# What runs a row's programs on this machine: nothing for the native ones
# (i686 among them), qemu-user or wine for the cross builds, node for
# WebAssembly, and qemu-x86_64 as a processor without AVX2 (Nehalem: SSE4.2,
# no AVX, no FMA) for the x86-64 builds' programs.
emulatorof() {  # name
  case $1 in
    arm64) echo "qemu-aarch64 -L /usr/aarch64-linux-gnu" ;;
    s390x) echo "qemu-s390x -L /usr/s390x-linux-gnu" ;;
    armhf) echo "qemu-arm -L /usr/arm-linux-gnueabihf" ;;
    windows) echo "/usr/lib/wine/wine64" ;;
    wasm) echo "node" ;;
    nehalem | nehalem-debug) echo "qemu-x86_64 -cpu Nehalem" ;;
  esac
}

# The build whose programs a row runs.
builtof() {  # name
  case $1 in
    nehalem) echo release ;;
    nehalem-debug) echo debug ;;
    *) echo "$1" ;;
  esac
}

# A program of a build as this machine starts it: NAME.exe on Windows,
# NAME.js (and its .wasm beside it) for WebAssembly.
programof() {  # name build program
  case $1 in
    windows) echo "$2/bin/$3.exe" ;;
    wasm) echo "$2/bin/$3.js" ;;
    *) echo "$2/bin/$3" ;;
  esac
}

# Runs a program of a build in a fresh directory $2; a run that hangs fails
# after 20 minutes instead of holding CI.
runin() {  # dir program [arguments...]  (emulator in ${emulator[@]})
  local dir=$1
  shift
  rm -rf "$dir" && mkdir -p "$dir"
  (cd "$dir" && timeout 1200 "${emulator[@]}" "$@")
}

# The three files against the recorded sums.
checkwhole() {  # run-dir label
  (cd "$1" && sha256sum --quiet -c "$reference") || { echo "FAIL: $2: files differ from the recorded sums"; exit 1; }
  echo "ok: $2: ZOOMQT.005/006/007 match the recorded SHA-256 sums"
}

# A run of the first N frames against the same prefix of a whole run: the
# key frame whole, N - 1 size entries and the stream bytes they count.
checkprefix() {  # run-dir whole-run-dir frames label
  local dir=$1 whole=$2 frames=$3 label=$4 entries streambytes
  entries=$(( 2 * (frames - 1) ))
  streambytes=$(head -c "$entries" "$whole/ZOOMQT.007" | od -An -v -tu2 --endian=little | awk '{ for (i = 1; i <= NF; i++) s += $i } END { print s + 0 }')
  if ! { cmp "$dir/ZOOMQT.006" "$whole/ZOOMQT.006" &&
    [ "$(stat -c %s "$dir/ZOOMQT.007")" -eq "$entries" ] && cmp -n "$entries" "$dir/ZOOMQT.007" "$whole/ZOOMQT.007" &&
    [ "$(stat -c %s "$dir/ZOOMQT.005")" -eq "$streambytes" ] && cmp -n "$streambytes" "$dir/ZOOMQT.005" "$whole/ZOOMQT.005"; }; then
    echo "FAIL: $label: the first $frames frames differ from the whole run's"
    exit 1
  fi
  echo "ok: $label: first $frames frames ($streambytes stream bytes, $entries size bytes, key frame) match the whole run"
}

# The Windows build beyond the zoom: the literal renderer, the decoder's
# text outputs (the same as the Linux build's, line ends aside) and the
# refusal of a shared screen.
windowschecks() {  # build run-dir
  local build=$1 dir=$2 linux=$root/build/release/bin/zoomqt-decode decode
  decode=$build/bin/zoomqt-decode.exe
  runin "$dir-reference" "$build/bin/zoomqt-reference.exe"
  checkwhole "$dir-reference" "windows zoomqt-reference"
  for option in --check --stats --json; do
    if [ -x "$linux" ]; then
      diff <("${emulator[@]}" "$decode" "$option" "$dir" | tr -d '\r') <("$linux" "$option" "$dir") ||
        { echo "FAIL: windows zoomqt-decode $option differs from the Linux build's"; exit 1; }
      echo "ok: windows zoomqt-decode $option: the same as the Linux build's"
    else
      "${emulator[@]}" "$decode" "$option" "$dir" > /dev/null || { echo "FAIL: windows zoomqt-decode $option"; exit 1; }
      echo "ok: windows zoomqt-decode $option: status 0"
    fi
  done
  local status=0 said
  said=$("${emulator[@]}" "$decode" --png "$dir/png" "$dir" 2>&1) || status=$?
  [ "$status" -eq 3 ] && [[ $said == *"no picture exports"* ]] ||
    { echo "FAIL: windows zoomqt-decode --png: status $status, said: $said"; exit 1; }
  echo "ok: windows zoomqt-decode --png is refused: ${said%%$'\n'*}"
  status=0
  said=$(cd "$dir" && ZOOMQT_SCREEN=screen "${emulator[@]}" "$build/bin/zoomqt.exe" 2>&1) || status=$?
  [ "$status" -eq 255 ] && [[ $said == *"no shared screen"* ]] ||
    { echo "FAIL: windows zoomqt with ZOOMQT_SCREEN: status $status, said: $said"; exit 1; }
  echo "ok: windows zoomqt with ZOOMQT_SCREEN set ends in set-up: $said"
}

# The WebAssembly build beyond the zoom: the run writes its three files in
# the current directory (checked above), and a shared screen is refused in
# set-up, in one line, as on Windows.
wasmchecks() {  # build run-dir
  local status=0 said
  said=$(cd "$2" && ZOOMQT_SCREEN=screen "${emulator[@]}" "$1/bin/zoomqt.js" 2>&1) || status=$?
  [ "$status" -eq 255 ] && [[ $said == *"no shared screen"* ]] && [ "$(printf '%s\n' "$said" | wc -l)" -eq 1 ] ||
    { echo "FAIL: wasm zoomqt with ZOOMQT_SCREEN: status $status, said: $said"; exit 1; }
  echo "ok: wasm zoomqt with ZOOMQT_SCREEN set ends in set-up: $said"
}

mkdir -p "$runs"
declare -a summary
for entry in "${matrix[@]}"; do
  IFS='|' read -r name workflow frames <<< "$entry"
  if [ -n "$wanted" ] && [[ " $wanted " != *" $name "* ]]; then continue; fi
  [ "${MATRIX_FULL:-0}" = 1 ] && frames=44
  build=$root/build/$(builtof "$name")
  read -ra emulator <<< "$(emulatorof "$name")"
  export WINEDEBUG=-all WINEPREFIX=$runs/wineprefix

  start=$(now)
  if [ "$workflow" != - ]; then
    step "$name: cmake --workflow --preset $workflow"
    cmake --workflow --preset "$workflow"
  else
    [ -d "$build/bin" ] || { echo "FAIL: $name: runs the programs of $build, which is not built"; exit 1; }
  fi
  built=$(( $(now) - start ))

  step "$name: run of the zoom${emulator[*]:+ (under ${emulator[*]})}"
  start=$(now)
  if [ "$frames" -eq 44 ]; then
    runin "$runs/$name" "$(programof "$name" "$build" zoomqt)"
    checkwhole "$runs/$name" "$name"
  else
    echo "NOTE: $name runs only the first $frames of 44 frames: its whole run does not fit CI's time"
    [ -d "$runs/release" ] || { echo "FAIL: $name: needs the release build's whole run to compare with"; exit 1; }
    runin "$runs/$name" "$(programof "$name" "$build" zoomqt-frames)" "$frames"
    checkprefix "$runs/$name" "$runs/release" "$frames" "$name"
  fi
  ran=$(( $(now) - start ))
  [ "$name" = windows ] && windowschecks "$build" "$runs/$name"
  [ "$name" = wasm ] && wasmchecks "$build" "$runs/$name"
  summary+=("$(printf '%-12s workflow %4d s  run (%2d frames) %4d s  extra checks %4d s' \
    "$name" "$built" "$frames" "$ran" "$(( $(now) - start - ran ))")")
  echo "${summary[-1]}"
done

if [ -z "$wanted" ] || [[ " $wanted " == *" release "* ]]; then
  step "two whole runs at the same time, in two directories"
  emulator=()
  start=$(now)
  runin "$runs/together-1" "$root/build/release/bin/zoomqt" & first=$!
  runin "$runs/together-2" "$root/build/release/bin/zoomqt" & second=$!
  wait "$first" && wait "$second"
  checkwhole "$runs/together-1" "first of two at once"
  checkwhole "$runs/together-2" "second of two at once"
  summary+=("$(printf '%-12s two whole runs at once %4d s' concurrent "$(( $(now) - start ))")")
fi

step "summary ($(env -u OMP_NUM_THREADS nproc) usable cores)"
printf '%s\n' "${summary[@]}"
