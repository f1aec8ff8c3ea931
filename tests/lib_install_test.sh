#!/usr/bin/env bash
# libzarv as a program finds it once installed: lib_install_test.sh
# BUILD_DIR LIBDIR installs into a scratch prefix, checks that the shared
# library exports the zarv_ names alone, and builds and runs a C program
# by pkg-config (against the shared and the static library) and a CMake
# project by find_package(zarv). Exit status 77: a tool is missing.
set -euo pipefail

build=$1 libdir=$2
for tool in cc pkg-config nm cmake; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 77; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

for f in include/zarv.h "$libdir/libzarv.so.1" "$libdir/libzarv.a" "$libdir/pkgconfig/zarv.pc" \
         "$libdir/cmake/zarv/zarvConfig.cmake" "$libdir/cmake/zarv/zarvConfigVersion.cmake" \
         share/man/man3/zarv.3.gz; do
  [ -e "$prefix/$f" ] || { echo "no $f installed" >&2; exit 1; }
done
[ "$(readlink "$prefix/$libdir/libzarv.so")" = libzarv.so.1 ] ||
  { echo "libzarv.so does not link to libzarv.so.1" >&2; exit 1; }
soname=$(LC_ALL=C readelf -d "$prefix/$libdir/libzarv.so.1" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = libzarv.so.1 ] || { echo "the soname is '$soname'" >&2; exit 1; }
# Only the names of zarv.h: nothing of GeographicLib, the C++ runtime or
# zarv's own code.
others=$(nm -D --defined-only "$prefix/$libdir/libzarv.so.1" | awk '$3 != "" && $3 !~ /^zarv_/ && $3 != "ZARV_1"')
[ -z "$others" ] || { printf 'libzarv.so.1 exports more than zarv_ names:\n%s\n' "$others" >&2; exit 1; }
exported=$(nm -D --defined-only "$prefix/$libdir/libzarv.so.1" | awk '$3 ~ /^zarv_/ {sub(/@.*/, "", $3); print $3}' | sort | tr '\n' ' ')
declared=$(grep -o 'zarv_[a-z0-9_]*(' "$prefix/include/zarv.h" | tr -d '(' | sort -u | tr '\n' ' ')
[ "$exported" = "$declared" ] ||
  { printf 'exported: %s\ndeclared: %s\n' "$exported" "$declared" >&2; exit 1; }

# A C program; its answers are the command's (docs/modes.md: IO91WM to
# JO40HC; docs/contests.md's example log: JO65FR to JO55VR).
cat >"$scratch/example.c" <<'C'
#include <stdio.h>
#include <string.h>
#include <zarv.h>

int main(void)
{
    struct zarv_path p;
    long points = 0;
    double km = 0, latitude = 0, longitude = 0;
    char locator[11];
    if (zarv_path("IO91WM", "jo40hc", NULL, &p) != ZARV_OK ||
        zarv_points("JO65FR", "JO55VR", ZARV_RULE_ROUND, 3, &points, &km) != ZARV_OK ||
        zarv_decode("IO91WM", &latitude, &longitude) != ZARV_OK ||
        zarv_locate("51.52 -0.125", 10, locator) != ZARV_OK)
        return 1;
    printf("%s %.17g %.17g %ld %.17g %.17g %.17g %s\n", zarv_version(), p.distance_km,
           p.bearing_ab, points, km, latitude, longitude, locator);
    return strcmp(zarv_strerror(ZARV_ELOCATOR), "invalid locator") != 0;
}
C
want="$("$build/zarv" --version | sed 's/^zarv //') 633.86595144997773 100.95096205732428 126 41.744722987644366 51.520833333333336 -0.125 IO91WM54AT"
export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
# shellcheck disable=SC2046
cc -std=c99 -Wall -Wextra -pedantic -Werror -o "$scratch/shared" "$scratch/example.c" $(pkg-config --cflags --libs zarv)
got=$(LD_LIBRARY_PATH=$prefix/$libdir "$scratch/shared")
[ "$got" = "$want" ] || { printf 'shared: %s\nwanted: %s\n' "$got" "$want" >&2; exit 1; }
# shellcheck disable=SC2046
cc -std=c99 -Wall -Wextra -pedantic -Werror -o "$scratch/static" "$scratch/example.c" \
   $(pkg-config --cflags zarv) "$prefix/$libdir/libzarv.a" $(pkg-config --static --libs-only-l zarv | sed 's/-lzarv//')
got=$("$scratch/static")
[ "$got" = "$want" ] || { printf 'static: %s\nwanted: %s\n' "$got" "$want" >&2; exit 1; }
# The list read whole first: grep -q leaving readelf's pipe early would
# fail the pipeline under pipefail, and the check with it.
if grep -q 'libzarv' <<<"$(LC_ALL=C readelf -d "$scratch/static")"; then
  echo "the static program loads libzarv" >&2
  exit 1
fi

# A CMake project, in C and in C++.
mkdir "$scratch/project"
cp "$scratch/example.c" "$scratch/project/example.c"
cp "$scratch/example.c" "$scratch/project/example.cpp"
cat >"$scratch/project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(example LANGUAGES C CXX)
find_package(zarv 1.0 REQUIRED)
add_executable(example_c example.c)
target_link_libraries(example_c PRIVATE zarv::zarv)
add_executable(example_cpp example.cpp)
target_compile_options(example_cpp PRIVATE -Wall -Wextra -pedantic -Werror)
target_link_libraries(example_cpp PRIVATE zarv::zarv)
CMAKE
cmake -S "$scratch/project" -B "$scratch/project/build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$scratch/project/build" >/dev/null
for program in example_c example_cpp; do
  got=$("$scratch/project/build/$program")
  [ "$got" = "$want" ] || { printf '%s: %s\nwanted: %s\n' "$program" "$got" "$want" >&2; exit 1; }
done
# A major version it is not is refused.
sed -i 's/find_package(zarv 1.0 REQUIRED)/find_package(zarv 2 REQUIRED)/' "$scratch/project/CMakeLists.txt"
if cmake -S "$scratch/project" -B "$scratch/project/two" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null 2>&1; then
  echo "find_package(zarv 2) found version 1" >&2
  exit 1
fi
echo "installed libzarv: pkg-config, static and find_package(zarv) programs ran"
