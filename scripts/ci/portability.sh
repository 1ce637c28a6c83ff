#!/usr/bin/env bash
# The build matrix: every supported build must leave the same three files.
# Builds GCC and Clang, -O0 and Release, -march=native, the software extended
# format forced, ASan + UBSan, and ARM64 (cross-compiled, run under
# qemu-user); runs each build's unit tests and one run of the zoom in a
# directory of its own; compares every run's files with the SHA-256 sums
# recorded in tests/data/reference.sha256, and cut runs (the first N frames)
# with the same prefix of a whole run. Last, two whole runs at the same time
# in two directories must give the files of one alone.
#
# Run from the repository root. Environment:
#   MATRIX_JOBS       build parallelism (default: cores, at most 4)
#   MATRIX_FULL=1     every build runs all 44 frames, however long it takes
#   MATRIX_BUILDS     space-separated subset of the build names below
#   ZOOMQT_DIFFERENTIAL_CASES  pairs per operation for the x87 comparison
#                     (default here 100000000, in the gcc-release build)
set -euo pipefail

root=$(pwd)
out=$root/build/matrix
reference=$root/tests/data/reference.sha256
cores=$(getconf _NPROCESSORS_ONLN)  # not nproc: it follows OMP_NUM_THREADS
jobs=${MATRIX_JOBS:-$(( cores < 4 ? cores : 4 ))}
differential=${ZOOMQT_DIFFERENTIAL_CASES:-100000000}
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"

# Tests that are whole runs of the zoom (the run below does that for every
# build) or need the host to start the built programs itself; builds whose
# whole runs are slow leave them out of their unit tests.
wholeruns="FastRenderer|WholeRun|Injected/|Blocked/|Program\\.|ThreadCount|BadInputSweep|DecodeRoundTrip|ExactStepReplay|RenderedFrame|SharedScreenChanges"

# name | frames of its run (44: whole) | tests (all, none, differential, units) | configure arguments
# Builds whose whole run does not fit CI's time yet run their first frames;
# raise those counts as the renderer gets faster. The Release suite itself
# runs in the main test step, so the GCC Release build here runs only the
# x87 comparison at full size.
matrix=(
  "gcc-release|44|differential|-DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++"
  "gcc-debug-O0|44|none|-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=g++"
  "clang-release|44|units|-DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++"
  "gcc-native|44|none|-DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ -DCMAKE_CXX_FLAGS=-march=native"
  "gcc-portable|44|units|-DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ -DZOOMQT_PORTABLE_EXTENDED=ON"
  "clang-asan-ubsan|44|all|-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DZOOMQT_BUILD_BENCH=OFF"
  "arm64-qemu|44|units|-DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=$root/cmake/aarch64-linux-gnu.cmake -DZOOMQT_BUILD_BENCH=OFF -DZOOMQT_BUILD_TOOLS=OFF"
)
wanted=${MATRIX_BUILDS:-}

step() { printf '\n=== %s\n' "$*"; }
now() { date +%s; }

# Runs one build's program (all frames) or its first-frames tool in $2.
runzoom() {  # build-dir run-dir frames [emulator...]
  local build=$1 dir=$2 frames=$3
  shift 3
  rm -rf "$dir" && mkdir -p "$dir"
  if [ "$frames" -eq 44 ]; then
    (cd "$dir" && "$@" "$build/bin/zoomqt")
  else
    (cd "$dir" && "$@" "$build/bin/zoomqt-frames" "$frames")
  fi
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

mkdir -p "$out/runs"
whole=$out/runs/gcc-release
declare -a summary
for entry in "${matrix[@]}"; do
  IFS='|' read -r name frames tests argtext <<< "$entry"
  read -ra args <<< "$argtext"
  [ "$name" = clang-asan-ubsan ] && args+=("-DCMAKE_CXX_FLAGS=$sanitize" "-DCMAKE_EXE_LINKER_FLAGS=$sanitize")
  if [ -n "$wanted" ] && [[ " $wanted " != *" $name "* ]]; then continue; fi
  [ "${MATRIX_FULL:-0}" = 1 ] && frames=44
  build=$out/$name
  emulator=()
  [ "$name" = arm64-qemu ] && emulator=(qemu-aarch64 -L /usr/aarch64-linux-gnu)

  step "$name: configure and build"
  start=$(now)
  cmake -S "$root" -B "$build" -G Ninja "${args[@]}" > "$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
  cmake --build "$build" -j "$jobs"
  built=$(( $(now) - start ))

  step "$name: unit tests ($tests)"
  start=$(now)
  case $tests in
    differential)
      echo "x87 comparison with $differential pairs per operation"
      ZOOMQT_DIFFERENTIAL_CASES=$differential ctest --test-dir "$build" --output-on-failure -j "$jobs" -R SoftExtendedAgainstX ;;
    all) ctest --test-dir "$build" --output-on-failure -j "$jobs" ;;
    units)
      # Under qemu the death tests cannot re-run the test program, and the
      # host cannot start the built programs by name.
      exclude=$wholeruns
      [ "$name" = arm64-qemu ] && exclude="$exclude|DeathTest"
      ctest --test-dir "$build" --output-on-failure -j "$jobs" -E "$exclude" ;;
    none) echo "none here: the whole run below checks this build" ;;
  esac
  tested=$(( $(now) - start ))

  step "$name: run of the zoom"
  if [ "$frames" -ne 44 ]; then
    echo "NOTE: $name runs only the first $frames of 44 frames: its whole run does not fit CI's time yet"
  fi
  start=$(now)
  runzoom "$build" "$out/runs/$name" "$frames" "${emulator[@]}"
  ran=$(( $(now) - start ))
  if [ "$frames" -eq 44 ]; then
    checkwhole "$out/runs/$name" "$name"
  else
    [ -d "$whole" ] || { echo "FAIL: $name: needs the gcc-release whole run to compare with"; exit 1; }
    checkprefix "$out/runs/$name" "$whole" "$frames" "$name"
  fi
  summary+=("$(printf '%-18s build %4d s  tests %4d s  run (%2d frames) %4d s' "$name" "$built" "$tested" "$frames" "$ran")")
  echo "${summary[-1]}"
done

if [ -z "$wanted" ] || [[ " $wanted " == *" gcc-release "* ]]; then
  step "two whole runs at the same time, in two directories"
  start=$(now)
  runzoom "$out/gcc-release" "$out/runs/together-1" 44 & first=$!
  runzoom "$out/gcc-release" "$out/runs/together-2" 44 & second=$!
  wait "$first" && wait "$second"
  checkwhole "$out/runs/together-1" "first of two at once"
  checkwhole "$out/runs/together-2" "second of two at once"
  summary+=("$(printf '%-18s two whole runs at once %4d s' concurrent "$(( $(now) - start ))")")
fi

step "summary ($cores cores)"
printf '%s\n' "${summary[@]}"
