#!/usr/bin/env bash
# Builds GeographicLib for the Windows build, which Debian ships for Linux
# only: from Debian's own source package, with the mingw-w64 toolchain,
# into a folder of the build tree (build-windows/geographiclib unless one
# is given), as a static library and its headers:
#
#   cmake/geographiclib-mingw.sh [DIR]
#
# The source package comes through apt; where the machine's apt sources
# have no deb-src entry, one is added (as root) beside each of Debian's own
# deb entries, for the same mirror and suites. Nothing is built twice: a
# folder that holds the library already is left alone.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$here/build-windows/geographiclib}
[ -f "$dir/lib/libGeographicLib.a" ] && exit 0

for tool in apt-get dpkg-source cmake x86_64-w64-mingw32-g++-posix; do
  command -v "$tool" >/dev/null || {
    echo "geographiclib-mingw: needs $tool (Debian's apt, dpkg-dev, cmake, mingw-w64)" >&2
    exit 1
  }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

if ! apt-get source --print-uris geographiclib >/dev/null 2>&1; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "geographiclib-mingw: apt has no deb-src entry; as root run this again, or add one" >&2
    exit 1
  fi
  # Debian's entries, deb822 (bookworm's debian.sources) or one a line.
  list=/etc/apt/sources.list.d/zarv-deb-src
  for f in /etc/apt/sources.list.d/*.sources; do
    if [ -f "$f" ] && [ "$f" != "$list.sources" ] && grep -q '^URIs:.*debian' "$f"; then
      sed 's/^Types: deb$/Types: deb-src/' "$f"
      echo
    fi
  done >"$work/sources"
  [ -s "$work/sources" ] && cp "$work/sources" "$list.sources"
  # Only when it holds a Debian entry, so that no empty list is left.
  if [ -f /etc/apt/sources.list ] && grep -E '^deb +[^ ]*debian' /etc/apt/sources.list >"$work/list"; then
    sed 's/^deb /deb-src /' "$work/list" >"$list.list"
  fi
  apt-get update -qq
fi

# apt checks the files against the signed index of its sources; the
# maintainer's own signature on the .dsc needs a keyring Debian keeps
# apart, so dpkg-source's warning about it is not shown.
apt-get source -qq --download-only geographiclib >"$work/log" 2>&1 || { cat "$work/log" >&2; exit 1; }
dpkg-source -x --skip-patches geographiclib_*.dsc source >"$work/log" 2>&1 || {
  cat "$work/log" >&2
  exit 1
}
cmake -S source -B build --toolchain "$here/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DBUILD_MANPAGES=OFF \
  -DCONVERT_WARNINGS_TO_ERRORS=OFF >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target GeographicLib_STATIC >/dev/null

mkdir -p "$dir.new/include/GeographicLib" "$dir.new/lib"
cp source/include/GeographicLib/*.hpp build/include/GeographicLib/Config.h \
  "$dir.new/include/GeographicLib/"
cp build/lib/libGeographicLib.a "$dir.new/lib/"
cp source/LICENSE.txt "$dir.new/"
rm -rf "$dir"
mv "$dir.new" "$dir"
echo "geographiclib-mingw: built $(basename geographiclib_*.dsc .dsc) into $dir"
