#!/usr/bin/env bash
# Release checks run by CTest:
#   release_test.sh install BUILD_DIR EXPECTED_DIR   install into a scratch prefix
#   release_test.sh man MAN_PAGE                     the manual page lints clean
#   release_test.sh deb BUILD_DIR EXPECTED_DIR       build the .deb, unpack, run
# Exit status 77 means the check could not run here (a tool is missing).
set -euo pipefail

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The installed binary writes exactly the known coordinates report.
check_binary() {
  local zarv=$1 expected=$2
  LC_ALL=C "$zarv" jj00aa >"$scratch/out"
  cmp "$scratch/out" "$expected/coordinates-jj00aa.cp437"
  local status=0
  LC_ALL=C TZ=UTC "$zarv" IO91WM JO40HC >"$scratch/table" || status=$?
  [ "$status" -eq 0 ] || { echo "table run ended with $status" >&2; exit 1; }
  grep -q '    633.9 km' "$scratch/table"
}

case $1 in
install)
  cmake --install "$2" --prefix "$scratch/prefix" >/dev/null
  [ -f "$scratch/prefix/share/man/man1/zarv.1" ] || { echo "no man page installed" >&2; exit 1; }
  check_binary "$scratch/prefix/bin/zarv" "$3"
  ;;
man)
  ran=0
  if command -v mandoc >/dev/null; then
    mandoc -T lint -W warning "$2"
    ran=1
  fi
  if command -v man >/dev/null && command -v groff >/dev/null; then
    warnings=$(man --warnings -l "$2" 2>&1 >/dev/null)
    [ -z "$warnings" ] || { printf '%s\n' "$warnings" >&2; exit 1; }
    ran=1
  fi
  [ "$ran" -eq 1 ] || { echo "neither mandoc nor man with groff is installed" >&2; exit 77; }
  ;;
deb)
  command -v dpkg-deb >/dev/null || { echo "dpkg-deb is not installed" >&2; exit 77; }
  (cd "$scratch" && cpack -G DEB --config "$2/CPackConfig.cmake" >/dev/null)
  debs=("$scratch"/zarv_*_*.deb)
  [ -f "${debs[0]}" ] || { echo "cpack made no zarv_<version>_<arch>.deb" >&2; exit 1; }
  dpkg-deb -x "${debs[0]}" "$scratch/root"
  [ "$(dpkg-deb -f "${debs[0]}" Package)" = zarv ]
  [ -f "$scratch/root/usr/share/man/man1/zarv.1" ] || { echo "no man page in the package" >&2; exit 1; }
  check_binary "$scratch/root/usr/bin/zarv" "$3"
  ;;
*)
  echo "usage: release_test.sh install|man|deb ..." >&2
  exit 2
  ;;
esac
