#!/usr/bin/env bash
# The Debian package: built with cpack from the release tree, its control
# data and contents checked, then unpacked into a scratch folder and run
# from there. Under CI (CI=true, as root) it is also installed with dpkg,
# run from /usr/bin and removed again.
set -euo pipefail
build=${BUILD_DIR:-build/release}
root=$(pwd)
step() { printf '\n== package: %s\n' "$*"; }
fail() { echo "FAIL: package: $*"; exit 1; }

step "build and package"
[ -f "$build/build.ninja" ] || cmake --preset release > /dev/null
cmake --build "$build" -j"${JOBS:-2}" > /dev/null
(cd "$build" && cpack -G DEB > cpack.log 2>&1) || { cat "$build/cpack.log"; fail "cpack failed"; }
deb=$(ls "$build"/zoomqt_*.deb)
ls -l "$deb"

step "control data"
dpkg-deb -I "$deb"
[ "$(dpkg-deb -f "$deb" Package)" = zoomqt ] || fail "package name"
depends=$(dpkg-deb -f "$deb" Depends)
names=$(tr ',' '\n' <<< "$depends" | awk '{ print $1 }')
for library in libc6 libstdc++6 libpng16-16 libgif7 libsdl2-2.0-0 libavformat59 libavcodec59 libswscale6 libavutil57; do
  grep -qxF "$library" <<< "$names" || fail "Depends lacks $library: $depends"
done
echo "ok: Depends names every shared library the programs link"
# The programs take their thread count from the process, not from OpenMP.
! grep -qxF libgomp1 <<< "$names" || fail "Depends names libgomp1: $depends"
for program in zoomqt zoomqt-reference zoomqt-view zoomqt-decode zoomqt-frames; do
  ! readelf -d "$build/bin/$program" | grep -q 'NEEDED.*libgomp' || fail "$program links OpenMP's libgomp"
done
echo "ok: no program links OpenMP, and Depends has no libgomp1"

step "contents"
contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for file in zoomqt zoomqt-reference zoomqt-view zoomqt-decode zoomqt-frames zoomqt-legend; do
  grep -qx "./usr/bin/$file" <<< "$contents" || fail "no /usr/bin/$file"
  grep -qx "./usr/share/man/man1/$file.1" <<< "$contents" || fail "no manual page /usr/share/man/man1/$file.1"
done
for file in README.md docs/decode.md docs/view.md LICENSE copyright; do
  grep -qx "./usr/share/doc/zoomqt/$file" <<< "$contents" || fail "no /usr/share/doc/zoomqt/$file"
done
maintainer=$(dpkg-deb -f "$deb" Maintainer)
[[ $maintainer != *localhost* ]] || fail "the maintainer is $maintainer"
echo "ok: the six programs in /usr/bin with their manual pages, the documentation, LICENSE and copyright in /usr/share/doc/zoomqt; maintainer $maintainer"

# zoomqt-view runs the zoomqt beside it; the run must leave the recorded files.
runfrom() {  # bin-dir label
  local run
  run=$(mktemp -d)
  (cd "$run" && "$1/zoomqt-view" --png final.png && sha256sum --quiet -c "$root/tests/data/reference.sha256" &&
    "$1/zoomqt-decode" --check . > /dev/null && "$1/zoomqt-decode" --verify . > /dev/null) ||
    fail "$2: the programs did not run as they should"
  rm -rf "$run"
  echo "ok: $2: zoomqt-view ran zoomqt from $1; the files match the recorded sums and pass the check"
}

step "unpacked and run"
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
# Every manual page as man shows it, without a warning from groff.
for page in "$unpacked"/usr/share/man/man1/*.1; do
  said=$(groff -ww -man -Tutf8 "$page" 2>&1 > /dev/null)
  [ -z "$said" ] || fail "groff warns about $page: $said"
done
echo "ok: every manual page formats without a warning (groff -ww)"
runfrom "$unpacked/usr/bin" unpacked

if [ "${CI:-}" = true ] && [ "$(id -u)" -eq 0 ]; then
  step "installed with dpkg"
  if [ -e /usr/bin/zoomqt ]; then
    echo "skipped: /usr/bin/zoomqt is already there"
  else
    dpkg -i "$deb"
    trap 'dpkg -r zoomqt > /dev/null; rm -rf "$unpacked"' EXIT
    runfrom /usr/bin installed
  fi
fi
