#!/usr/bin/env bash
# Builds zarv and runs every test, one preset of CMakePresets.json after
# another: default (warnings as errors, with the Debian package checked by
# lintian and built twice to compare), sanitize (the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer), windows (zarv.exe and
# the test suites cross-built with mingw-w64 and run under wine, with
# GeographicLib built for it from Debian's source package), fuzz (a
# bounded libFuzzer run of the whole command, ZARV_FUZZ_SECONDS, default
# 60) and memcheck (a few runs of each mode under valgrind's memcheck).
# Checks for what it needs first; run as root it installs what is missing
# from Debian's packages, otherwise it names the packages to install.
set -euo pipefail
cd "$(dirname "$0")"

jobs=$(nproc 2>/dev/null || echo 2)

# What the tests need, as "package:test" with the test a shell condition.
requirements=(
  "cmake:command -v cmake"
  "g++:command -v g++"
  "make:command -v make"
  "libdragonbox-dev:ls /usr/include/dragonbox-*/dragonbox/dragonbox.h"
  "libgtest-dev:test -f /usr/include/gtest/gtest.h"
  "libgeographiclib-dev:test -f /usr/include/GeographicLib/Geodesic.hpp"
  "nlohmann-json3-dev:test -f /usr/include/nlohmann/json.hpp"
  "python3:command -v python3"
  "python3-ephem:/usr/bin/python3 -c 'import ephem'"
  "python3-pandas:/usr/bin/python3 -c 'import pandas'"
  "python3-dev:/usr/bin/python3 -c 'import sysconfig, os; assert os.path.exists(sysconfig.get_paths()[\"include\"] + \"/Python.h\")'"
  "pybind11-dev:test -f /usr/lib/cmake/pybind11/pybind11Config.cmake"
  "python3-numpy:/usr/bin/python3 -c 'import numpy'"
  "python3-pytest:/usr/bin/python3 -c 'import pytest'"
  "python3-dask:/usr/bin/python3 -c 'import dask.dataframe'"
  "python3-distributed:/usr/bin/python3 -c 'import distributed'"
  "libreoffice-calc-nogui:command -v soffice"
  "gdal-bin:command -v ogrinfo"
  "geographiclib-tools:command -v GeoConvert"
  "libxml2-utils:command -v xmllint"
  "locales:test -f /usr/share/i18n/locales/de_DE"
  "libbenchmark-dev:test -f /usr/include/benchmark/benchmark.h"
  "clang:command -v clang++"
  "libclang-rt-14-dev:fuzzer_links"
  "valgrind:command -v valgrind"
  "mandoc:command -v mandoc"
  "lintian:command -v lintian"
  "git:command -v git"
  "dpkg-dev:command -v dpkg-source"
  "mingw-w64:command -v x86_64-w64-mingw32-g++-posix"
  "googletest:test -f /usr/src/googletest/CMakeLists.txt"
  "wine:command -v wine"
  "wine64:test -x /usr/lib/wine/wine64"
  "acl:command -v setfacl"
  "tmux:command -v tmux"
  "bash-completion:test -f /usr/share/bash-completion/bash_completion"
  "zsh:command -v zsh"
)

# libFuzzer's runtime comes apart from clang itself.
fuzzer_links() {
  echo 'extern "C" int LLVMFuzzerTestOneInput(const char *, unsigned long) { return 0; }' |
    clang++ -fsanitize=fuzzer,address,undefined -x c++ - -o /dev/null
}

missing=()
for r in "${requirements[@]}"; do
  package=${r%%:*}
  check=${r#*:}
  eval "$check" >/dev/null 2>&1 || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
    echo "test.sh: installing ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "test.sh: missing packages; as root run:" >&2
    echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
fi

# A preset of CMakePresets.json: configured, built and, but for the
# builds that only make a program for the checks below, tested.
preset() {
  echo "== $1"
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "$jobs" >/dev/null
  if [ "${2:-}" != --no-tests ]; then
    ctest --preset "$1" -j "$jobs"
  fi
}

preset default
preset sanitize
# Debian has no GeographicLib for Windows: it is built from Debian's
# source package into build-windows/geographiclib, once.
cmake/geographiclib-mingw.sh
# Wine keeps its own Windows installation under the build folder.
preset windows

fuzz_seconds=${ZARV_FUZZ_SECONDS:-60}
preset fuzz --no-tests
echo "== fuzzing for $fuzz_seconds s"
# libFuzzer writes the inputs it finds into the first folder it is given,
# and a -merge=1 run its result, so it is given no folder of the source
# tree: the seeds are read from a fresh copy of fuzz/corpus, and new inputs
# (build-fuzz/corpus) and findings stay in build-fuzz.
#
# fuzz/corpus is kept small and minimised, and gains only inputs that
# cover something it does not. To add what runs found (build-fuzz/corpus)
# by hand, counting edges only (with hit counts a merge keeps over a
# thousand inputs; -max_len cuts longer ones):
#   rm -rf build-fuzz/grow build-fuzz/fresh && mkdir build-fuzz/fresh
#   cp -R fuzz/corpus build-fuzz/grow
#   ./build-fuzz/zarv_fuzz -merge=1 -use_counters=0 -max_len=8192 \
#     build-fuzz/grow build-fuzz/corpus
#   ./build-fuzz/zarv_fuzz -merge=1 -use_counters=0 -max_len=8192 \
#     build-fuzz/fresh build-fuzz/grow
# The first merge adds only the inputs with new coverage; the second drops
# those the others now cover. Then add to fuzz/corpus the inputs of
# build-fuzz/fresh it lacks and remove those fresh no longer holds (a merge
# names a file by the SHA-1 of its bytes; a seed that stays keeps its own
# name).
rm -rf build-fuzz/seeds
cp -R fuzz/corpus build-fuzz/seeds
mkdir -p build-fuzz/corpus
status=0
./build-fuzz/zarv_fuzz -max_total_time="$fuzz_seconds" -max_len=8192 \
  -artifact_prefix=build-fuzz/ -print_final_stats=1 build-fuzz/corpus build-fuzz/seeds \
  >build-fuzz/fuzz.log 2>&1 || status=$?
grep -E '^stat::number_of_executed_units' build-fuzz/fuzz.log || true
if [ "$status" -ne 0 ]; then
  tail -n 60 build-fuzz/fuzz.log >&2
  echo "fuzzing found a fault (status $status); the input is in build-fuzz/" >&2
  exit 1
fi

# valgrind cannot follow the allocator of a fully static program.
preset memcheck --no-tests
memcheck() {
  local status=0
  OWNZARV=io91wm valgrind -q --error-exitcode=99 --leak-check=full \
    --show-leak-kinds=all --errors-for-leak-kinds=all build-memcheck/zarv "$@" \
    >/dev/null 2>build-memcheck/stderr || status=$?
  if [ "$status" -eq 99 ]; then
    cat build-memcheck/stderr >&2
    echo "memcheck found errors in: zarv $*" >&2
    exit 1
  fi
}
memcheck
memcheck jj00aa
memcheck JJ00AA a b c
memcheck sa00aa
memcheck "$(head -c 100000 /dev/zero | tr '\0' q)"
memcheck io91wm jo40hc
memcheck - jo40hc
memcheck jo40hc JO40HC
memcheck JJ00AA AI09AX
memcheck --help
memcheck --format=json --units=mi - jo40hc12ab
memcheck --format=csv '"a,b"' JO
memcheck --long-path io91wm jo40hc
memcheck --bogus
memcheck --locate --precision=10 51.52N 0.125W
memcheck --locate --format=json 91 0
memcheck --batch <tests/batch/pairs.txt
memcheck --batch --format=json <tests/batch/coordinates.txt
memcheck --batch --locate <tests/batch/positions.txt
memcheck --batch --columns=MyGrid,Grid <tests/batch/spreadsheet.csv
memcheck --batch --columns=3 --from=- --format=json <tests/batch/spreadsheet.csv
memcheck --adif <tests/adif/troubles.adi
memcheck --adif=replace --from=- <tests/adif/header-crlf.adi
memcheck --adif --format=json --earth=wgs84 <tests/adif/no-header.adi
memcheck --adif --quiet <tests/adif/ft8.adi
memcheck --adif --format=csv <tests/adif/ft8.utf16le.adi
memcheck --sun --date=2026-06-21 KP20LE KP21LE
memcheck --format=geojson --earth=wgs84 AO JP
memcheck --format=kml --long-path PM95VQ BL11BH
memcheck --format=geojson "$(printf 'a<b>&\001')"
memcheck --batch --format=kml <tests/batch/pairs.txt
memcheck --adif --format=geojson <tests/adif/troubles.adi
memcheck --within=500 IO91WM
memcheck --within=0 --format=kml --locate 90 180
memcheck --within=30 --precision=6 --format=csv --units=nmi JO40HC
memcheck --sun --batch --format=json <tests/batch/pairs.txt
memcheck --batch tests/batch/pairs.txt no-such-file - tests/batch/coordinates.txt </dev/null
memcheck --adif tests/adif/troubles.adi tests/adif/no-header.adi --output=build-memcheck/log.adi
memcheck --output=build-memcheck/no-such-folder/x io91wm
echo "== all tests passed"
