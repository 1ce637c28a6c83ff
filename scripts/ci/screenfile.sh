#!/usr/bin/env bash
# The screen file under ASan and UBSan (clang++): its reader and writer,
# files cut short under both, refused files, and whole runs on a screen
# file, the programs built with the sanitizers too.
set -euo pipefail
jobs="${JOBS:-2}"
step() { printf '\n== screen file: %s\n' "$*"; }

step "build the shared-screen tests and the programs they run (fuzz preset: ASan, UBSan)"
[ -f build/fuzz/build.ninja ] || cmake --preset fuzz
cmake --build build/fuzz -j"$jobs" --target zoomqt_view_tests zoomqt zoomqt-view

step "reader, writer and whole runs on a screen file"
build/fuzz/tests/zoomqt_view_tests \
  --gtest_filter='ScreenFile*:ScreenVariable.*:FrameEndScreens.*:ViewerPng.ScreenFileAsItStands'
