#!/usr/bin/env bash
# Release checks run by CTest:
#   release_test.sh install BUILD_DIR EXPECTED_DIR   install into a scratch prefix
#   release_test.sh man MAN_PAGE                     the manual page lints clean
#   release_test.sh deb BUILD_DIR EXPECTED_DIR static|shared
#                                build the .deb, unpack, run, and lintian
#                                finds nothing; a static zarv's package
#                                carries the override for it
#   release_test.sh library-debs BUILD_DIR LIBDIR python|nopython
#                                the library's packages: their files and
#                                fields, lintian, and a C program and the
#                                Python module run from them unpacked
#   release_test.sh reproducible SOURCE_DIR          two builds, the same packages
#   release_test.sh maintainer SOURCE_DIR            a packager's own address
#   release_test.sh zip BUILD_DIR EXPECTED_DIR WINE  the Windows zip, run; its
#                                                    text files CR LF
#   release_test.sh zip-readme BUILD_DIR WINE        every command line of the
#                                                    zip's README.txt, run by cmd
#   release_test.sh zip-reproducible SOURCE_DIR GEOGRAPHICLIB
#                                                    two Windows builds, one zip,
#                                                    with the commit's times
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
  [ -f "$scratch/prefix/share/man/man1/zarv.1.gz" ] || { echo "no man page installed" >&2; exit 1; }
  # The lintian override is for the Debian package alone.
  if [ -e "$scratch/prefix/share/lintian" ]; then
    echo "cmake --install installed share/lintian:" >&2
    find "$scratch/prefix/share/lintian" >&2
    exit 1
  fi
  check_binary "$scratch/prefix/bin/zarv" "$3"
  ;;
man)
  # Clean under both formatters, not a warning or a style remark, and the
  # rendered text has no quotes within quotes: a list of quoted words
  # given to one macro nests each in the one before, as "('55, '40009'')",
  # or swallows the words after it into its quote.
  ran=0
  if command -v mandoc >/dev/null; then
    lint=$(mandoc -T lint -W all "$2" 2>&1) || { printf '%s\n' "$lint" >&2; exit 1; }
    [ -z "$lint" ] || { printf '%s\n' "$lint" >&2; exit 1; }
    mandoc -T utf8 "$2" >"$scratch/mandoc.txt"
    ran=1
  fi
  if command -v man >/dev/null && command -v groff >/dev/null; then
    warnings=$(man --warnings -l "$2" 2>&1 >/dev/null)
    [ -z "$warnings" ] || { printf '%s\n' "$warnings" >&2; exit 1; }
    LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$2" >"$scratch/man.txt" 2>/dev/null
    ran=1
  fi
  [ "$ran" -eq 1 ] || { echo "neither mandoc nor man with groff is installed" >&2; exit 77; }
  for text in "$scratch"/mandoc.txt "$scratch"/man.txt; do
    [ -f "$text" ] || continue
    grep -q $'\xe2\x80\x98' "$text" || { echo "$(basename "$text"): no quote rendered" >&2; exit 1; }
    # Bold and underline as overstrikes are taken out first.
    perl -CSD -0777 -ne '
      s/.\x08//g;
      my $bad = 0;
      while (/(.{0,30}(?:\x{2018}[^\x{2019}]*\x{2018}|\x{2019}\x{2019}|\x{2018}[^\x{2018}\x{2019}]*, [^\x{2018}\x{2019}]*\x{2019}).{0,30})/sg) {
        print STDERR "quotes within quotes: $1\n";
        $bad = 1;
      }
      exit $bad;' "$text" || { echo "in $(basename "$text")" >&2; exit 1; }
  done
  ;;
deb)
  command -v dpkg-deb >/dev/null || { echo "dpkg-deb is not installed" >&2; exit 77; }
  (cd "$scratch" && cpack -G DEB --config "$2/CPackConfig.cmake" >/dev/null)
  debs=("$scratch"/zarv_*_*.deb)
  [ -f "${debs[0]}" ] || { echo "cpack made no zarv_<version>_<arch>.deb" >&2; exit 1; }
  dpkg-deb -x "${debs[0]}" "$scratch/root"
  [ "$(dpkg-deb -f "${debs[0]}" Package)" = zarv ]
  for f in usr/share/man/man1/zarv.1.gz usr/share/doc/zarv/changelog.gz \
           usr/share/doc/zarv/copyright usr/share/bash-completion/completions/zarv \
           usr/share/zsh/vendor-completions/_zarv; do
    [ -f "$scratch/root/$f" ] || { echo "no $f in the package" >&2; exit 1; }
  done
  # The changelog's newest entry is the package's version, which is zarv's.
  version=$(dpkg-deb -f "${debs[0]}" Version)
  newest=$(gzip -dc "$scratch/root/usr/share/doc/zarv/changelog.gz" | sed -n '1s/^zarv (\([^)]*\)).*/\1/p')
  [ "$newest" = "$version" ] ||
    { echo "the changelog's newest entry is '$newest', the package '$version'" >&2; exit 1; }
  zarv_version=$("$scratch/root/usr/bin/zarv" --version)
  [ "$zarv_version" = "zarv $version" ] ||
    { echo "the package '$version' holds '$zarv_version'" >&2; exit 1; }
  # The description names every format zarv writes, and every option of
  # its help but those it tells of in other words or that every program
  # has: the help and version, the units and earths it names, and the
  # details of a mode (a locator's length, a pair's station A, the sun's
  # day, a log run's summary).
  description=$(dpkg-deb -f "${debs[0]}" Description)
  formats=$({ "$scratch/root/usr/bin/zarv" --format=? 2>&1 || true; } | sed -n 's/.*valid values are //p' | tr -d ,)
  [ -n "$formats" ] || { echo "zarv --format=? names no formats" >&2; exit 1; }
  for format in $formats; do
    grep -qiw -- "$format" <<<"$description" ||
      { echo "the package's description does not name the format $format" >&2; exit 1; }
  done
  for option in $("$scratch/root/usr/bin/zarv" --help | sed -n 's/^  \(--[a-z][a-z-]*\).*/\1/p'); do
    case $option in
    --help | --version | --format | --units | --earth | --precision | --from | --date | --quiet) ;;
    *)
      grep -qF -- "$option" <<<"$description" ||
        { echo "the package's description does not name $option" >&2; exit 1; }
      ;;
    esac
  done
  override=$scratch/root/usr/share/lintian/overrides/zarv
  static_override='statically-linked-binary [usr/bin/zarv]'
  case $4 in
  static)
    grep -qxF "$static_override" "$override" ||
      { echo "no lintian override for the static binary in the package" >&2; exit 1; }
    ;;
  shared)
    if grep -qsF "$static_override" "$override"; then
      echo "the package of a shared zarv overrides the tag for a static one" >&2
      exit 1
    fi
    ;;
  *)
    echo "deb: static or shared, not '$4'" >&2
    exit 2
    ;;
  esac
  check_binary "$scratch/root/usr/bin/zarv" "$3"
  command -v lintian >/dev/null || { echo "lintian is not installed" >&2; exit 77; }
  # Not even an informational tag; "root privileges" is lintian's own
  # remark on being run as root.
  findings=$(lintian --pedantic --info --display-experimental "${debs[0]}" 2>&1 |
             grep -v 'running with root privileges' || true)
  [ -z "$findings" ] || { printf 'lintian:\n%s\n' "$findings" >&2; exit 1; }
  ;;
library-debs)
  build=$2 libdir=usr/$3 python=$4
  for tool in dpkg-deb dpkg-gensymbols cc pkg-config cmake lintian; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 77; }
  done
  (cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" >/dev/null)
  version=$(dpkg-deb -f "$scratch"/zarv_*_*.deb Version)
  packages="libzarv1 libzarv-dev"
  module=
  case $python in
  python)
    packages="$packages python3-zarv"
    module=$(cd "$build/python/module" && echo zarv.*.so)
    ;;
  nopython)
    if [ -n "$(find "$scratch" -maxdepth 1 -name 'python3-zarv_*')" ]; then
      echo "python3-zarv made without the module" >&2
      exit 1
    fi
    ;;
  *) echo "library-debs: python or nopython, not '$python'" >&2; exit 2 ;;
  esac
  # Each package holds exactly its files; the directories are left out.
  expected_files() {
    local doc="usr/share/doc/$1/changelog.gz usr/share/doc/$1/copyright usr/share/lintian/overrides/$1"
    case $1 in
    libzarv1) echo "$doc $libdir/libzarv.so.1 $libdir/libzarv.so.$version" ;;
    libzarv-dev)
      echo "$doc usr/include/zarv.h $libdir/libzarv.a $libdir/libzarv.so $libdir/pkgconfig/zarv.pc" \
           "$libdir/cmake/zarv/zarvConfig.cmake $libdir/cmake/zarv/zarvConfigVersion.cmake" \
           "$libdir/cmake/zarv/zarvTargets.cmake $libdir/cmake/zarv/zarvTargets-relwithdebinfo.cmake" \
           "usr/share/man/man3/zarv.3.gz"
      ;;
    python3-zarv) echo "$doc usr/lib/python3/dist-packages/$module usr/lib/python3/dist-packages/zarv.pyi" ;;
    esac
  }
  for package in $packages; do
    deb=$(echo "$scratch/${package}_${version}"_*.deb)
    [ -f "$deb" ] || { echo "cpack made no $package package" >&2; exit 1; }
    [ "$(dpkg-deb -f "$deb" Package)" = "$package" ] || { echo "$deb is not $package" >&2; exit 1; }
    # Without the default maintainer there is no override: leave it out
    # of the list when the package has none.
    got=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {sub(/^\.\//, "", $6); print $6}' | sort)
    want=$(expected_files "$package" | tr ' ' '\n' | sed '/^$/d' | sort)
    # (From the list already read: grep -q leaving dpkg-deb's pipe early
    # would make the pipeline fail under pipefail.)
    if ! grep -q "lintian/overrides/$package\$" <<<"$got"; then
      want=$(grep -v "lintian/overrides" <<<"$want")
    fi
    [ "$got" = "$want" ] ||
      { printf '%s holds:\n%s\nnot:\n%s\n' "$package" "$got" "$want" >&2; exit 1; }
    dpkg-deb -x "$deb" "$scratch/root"
    dpkg-deb -e "$deb" "$scratch/control-$package"
    findings=$(lintian --pedantic --info --display-experimental "$deb" 2>&1 |
               grep -v 'running with root privileges' || true)
    [ -z "$findings" ] || { printf 'lintian on %s:\n%s\n' "$package" "$findings" >&2; exit 1; }
  done
  field() { dpkg-deb -f "$scratch/$1_${version}"_*.deb "$2"; }
  [ "$(field libzarv1 Section)" = libs ] && [ "$(field libzarv-dev Section)" = libdevel ] ||
    { echo "the libraries' sections are wrong" >&2; exit 1; }
  grep -q '^libc6 (>= [0-9.]*), .*libstdc++6 (>= [0-9.]*)' <<<"$(field libzarv1 Depends)" ||
    { echo "libzarv1 depends on '$(field libzarv1 Depends)'" >&2; exit 1; }
  [ "$(field libzarv-dev Depends)" = "libzarv1 (= $version)" ] ||
    { echo "libzarv-dev depends on '$(field libzarv-dev Depends)'" >&2; exit 1; }
  # ldconfig runs by its trigger, not by maintainer scripts; shlibs and
  # symbols name libzarv1 for what is linked against libzarv.so.1.
  control=$scratch/control-libzarv1
  [ "$(cat "$control/triggers")" = "activate-noawait ldconfig" ] ||
    { echo "libzarv1's triggers: $(cat "$control/triggers")" >&2; exit 1; }
  for script in preinst postinst prerm postrm; do
    [ ! -e "$control/$script" ] || { echo "libzarv1 has a $script" >&2; exit 1; }
  done
  [ "$(cat "$control/shlibs")" = "libzarv 1 libzarv1 (>= $version)" ] ||
    { echo "libzarv1's shlibs: $(cat "$control/shlibs")" >&2; exit 1; }
  # The symbols file names every name the library exports, and no other.
  mkdir -p "$scratch/gensymbols/debian"
  : >"$scratch/gensymbols/debian/control"
  (cd "$scratch/gensymbols" &&
   dpkg-gensymbols -q -c4 -plibzarv1 "-v$version" "-I$control/symbols" \
     "-e$scratch/root/$libdir/libzarv.so.$version" -O"$scratch/symbols" >&2) ||
    { echo "libzarv1's symbols file is not the library's names" >&2; exit 1; }

  # A C program built by pkg-config against the unpacked libzarv-dev, and
  # run with the unpacked libzarv1; with CMake's find_package too.
  cat >"$scratch/example.c" <<'C'
#include <stdio.h>
#include <zarv.h>

int main(void)
{
    struct zarv_path p;
    if (zarv_path("IO91WM", "JO40HC", NULL, &p) != ZARV_OK)
        return 1;
    printf("%s %.17g\n", zarv_version(), p.distance_km);
    return 0;
}
C
  want="$version 633.86595144997773"
  pc() { PKG_CONFIG_SYSROOT_DIR=$scratch/root PKG_CONFIG_LIBDIR=$scratch/root/$libdir/pkgconfig pkg-config "$@"; }
  [ "$(pc --modversion zarv)" = "$version" ] || { echo "zarv.pc is not of $version" >&2; exit 1; }
  # shellcheck disable=SC2046
  cc -std=c99 -Wall -Werror -o "$scratch/example" "$scratch/example.c" $(pc --cflags --libs zarv)
  got=$(LD_LIBRARY_PATH=$scratch/root/$libdir "$scratch/example")
  [ "$got" = "$want" ] || { printf 'pkg-config: %s\nwanted: %s\n' "$got" "$want" >&2; exit 1; }
  mkdir "$scratch/project"
  cp "$scratch/example.c" "$scratch/project/"
  printf '%s\n' 'cmake_minimum_required(VERSION 3.25)' 'project(example LANGUAGES C)' \
    'find_package(zarv 1 REQUIRED)' 'add_executable(example example.c)' \
    'target_link_libraries(example PRIVATE zarv::zarv)' >"$scratch/project/CMakeLists.txt"
  cmake -S "$scratch/project" -B "$scratch/project/build" "-DCMAKE_PREFIX_PATH=$scratch/root/usr" >/dev/null
  cmake --build "$scratch/project/build" >/dev/null
  got=$(LD_LIBRARY_PATH=$scratch/root/$libdir "$scratch/project/build/example")
  [ "$got" = "$want" ] || { printf 'find_package: %s\nwanted: %s\n' "$got" "$want" >&2; exit 1; }

  if [ "$python" = python ]; then
    [ "$(field python3-zarv Section)" = python ] || { echo "python3-zarv's section" >&2; exit 1; }
    depends=$(field python3-zarv Depends)
    for needed in "libzarv1 (= $version)" "python3 (>= " "python3 (<< " python3-numpy libstdc++6; do
      grep -qF "$needed" <<<"$depends" || { echo "python3-zarv does not depend on $needed: $depends" >&2; exit 1; }
    done
    # The unpacked module, on the unpacked library, by the Python it is
    # built for: one answer, and arrays; its stubs are found beside it.
    interpreter=$(sed -n 's/^ZARV_PYTHON:[A-Z]*=//p' "$build/CMakeCache.txt")
    PYTHONPATH=$scratch/root/usr/lib/python3/dist-packages LD_LIBRARY_PATH=$scratch/root/$libdir \
      "$interpreter" -I -c '
import os, sys
sys.path.insert(0, os.environ["PYTHONPATH"])
import zarv
assert zarv.__file__.startswith(os.environ["PYTHONPATH"]), zarv.__file__
assert zarv.decode("IO91WM") == (51.520833333333336, -0.125), zarv.decode("IO91WM")
latitude, longitude = zarv.decode(["IO91WM", "JO40HC"])
assert list(longitude) == [-0.125, zarv.decode("JO40HC")[1]], longitude
assert os.path.exists(os.path.join(os.path.dirname(zarv.__file__), "zarv.pyi"))
' || { echo "the packaged module does not answer" >&2; exit 1; }
  fi
  ;;
reproducible)
  command -v dpkg-deb >/dev/null || { echo "dpkg-deb is not installed" >&2; exit 77; }
  for build in one two; do
    cmake -S "$2" -B "$scratch/$build" -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$scratch/$build" -j 2 >/dev/null
    (cd "$scratch/$build" && cpack -G DEB >/dev/null)
  done
  # Every package cpack makes, the command's and the library's.
  debs=$(cd "$scratch/one" && ls ./*.deb)
  for package in zarv libzarv1 libzarv-dev; do
    grep -q "^\./${package}_" <<<"$debs" || { echo "no $package package was made" >&2; exit 1; }
  done
  for deb in $debs; do
    cmp "$scratch/one/$deb" "$scratch/two/$deb"
  done
  [ "$(cd "$scratch/two" && ls ./*.deb)" = "$debs" ] || { echo "the builds made other packages" >&2; exit 1; }
  ;;
maintainer)
  # Configured only: the package names the packager, and overrides nothing
  # about an address.
  cmake -S "$2" -B "$scratch/own" -DBUILD_TESTING=OFF \
    "-DZARV_MAINTAINER=A Packager <packager@example.org>" >/dev/null
  grep -q '^ -- A Packager <packager@example.org>  ' "$scratch/own/doc/changelog"
  grep -q 'A Packager <packager@example.org>' "$scratch/own/CPackConfig.cmake"
  if grep -q bogus-mail-host "$scratch/own/doc/lintian-overrides"; then
    echo "a packager's address still gets the override of the default" >&2
    exit 1
  fi
  ;;
zip)
  command -v python3 >/dev/null || { echo "python3 is not installed" >&2; exit 77; }
  (cd "$scratch" && cpack -G ZIP --config "$2/CPackConfig.cmake" >/dev/null)
  zip=$(ls "$scratch"/zarv-*-win64.zip)
  python3 -m zipfile -e "$zip" "$scratch/unzipped"
  for f in zarv.exe README.txt LICENSE; do
    [ -f "$scratch"/unzipped/zarv-*-win64/$f ] || { echo "no $f in $zip" >&2; exit 1; }
  done
  # A text for Windows, not the Markdown of the repository.
  if [ -n "$(find "$scratch/unzipped" -iname '*.md')" ]; then
    echo "Markdown in $zip:" >&2
    find "$scratch/unzipped" -iname '*.md' >&2
    exit 1
  fi
  # The text files' every line ends in CR LF, the last one too.
  for f in README.txt LICENSE; do
    python3 - "$scratch"/unzipped/zarv-*-win64/$f <<'END'
import sys

data = open(sys.argv[1], "rb").read()
lines = data.split(b"\r\n")
bad = [n for n, line in enumerate(lines[:-1], start=1) if b"\r" in line or b"\n" in line]
if not data or lines[-1] or bad:
    sys.exit(f"{sys.argv[1]}: not CR LF at the end of every line (lines {bad[:10]},"
             f" after the last CR LF {lines[-1][:40]!r})")
END
  done
  LC_ALL=C "$4" "$scratch"/unzipped/zarv-*-win64/zarv.exe jj00aa >"$scratch/out" </dev/null
  sed 's/$/\r/' "$3/coordinates-jj00aa.cp437" | cmp - "$scratch/out"
  # zarv.exe --version names the zip's version.
  version=$(basename "$zip" -win64.zip)
  LC_ALL=C "$4" "$scratch"/unzipped/zarv-*-win64/zarv.exe --version >"$scratch/version" </dev/null
  printf '%s\r\n' "${version/-/ }" | cmp - "$scratch/version"
  ;;
zip-readme)
  command -v python3 >/dev/null || { echo "python3 is not installed" >&2; exit 77; }
  (cd "$scratch" && cpack -G ZIP --config "$2/CPackConfig.cmake" >/dev/null)
  python3 -m zipfile -e "$scratch"/zarv-*-win64.zip "$scratch/unzipped"
  python3 "$(dirname "$0")/readme_lines_test.py" "$3" "$scratch"/unzipped/zarv-*-win64
  ;;
zip-reproducible)
  command -v python3 >/dev/null || { echo "python3 is not installed" >&2; exit 77; }
  epoch=${SOURCE_DATE_EPOCH:-$(git -C "$2" log -1 --format=%ct 2>/dev/null || true)}
  [ -n "$epoch" ] || { echo "neither a commit nor SOURCE_DATE_EPOCH gives the time" >&2; exit 77; }
  # Packed in two time zones 26 hours apart: the zip shows neither.
  for build in one:ABC+12 two:XYZ-14; do
    dir=$scratch/${build%%:*}
    cmake -S "$2" -B "$dir" --toolchain "$2/cmake/mingw-w64.cmake" -DBUILD_TESTING=OFF \
      "-DZARV_GEOGRAPHICLIB_WINDOWS=$3" >/dev/null
    cmake --build "$dir" -j 2 >/dev/null
    (cd "$dir" && TZ=${build#*:} cpack -G ZIP >/dev/null)
  done
  cmp "$scratch"/one/zarv-*-win64.zip "$scratch"/two/zarv-*-win64.zip
  # Every entry's MS-DOS time (UTC, down to an even second) and its Unix
  # times, where it has them, are the commit's.
  python3 - "$epoch" "$scratch"/one/zarv-*-win64.zip <<'END'
import struct, sys, time, zipfile

epoch = int(sys.argv[1])
utc = time.gmtime(epoch)
want = tuple(utc[:5]) + (utc.tm_sec // 2 * 2,)
entries = zipfile.ZipFile(sys.argv[2]).infolist()
bad = [] if entries else ["the zip is empty"]
for entry in entries:
    if entry.date_time != want:
        bad.append(f"{entry.filename}: {entry.date_time}, not {want}")
    extra = entry.extra
    while len(extra) >= 4:
        kind, size = struct.unpack("<HH", extra[:4])
        if kind == 0x5455:  # extended timestamp: flags, then the times
            times = struct.unpack(f"<{(size - 1) // 4}I", extra[5:4 + size])
            if any(t != epoch for t in times):
                bad.append(f"{entry.filename}: Unix times {times}, not {epoch}")
        extra = extra[4 + size:]
if bad:
    sys.exit("\n".join(bad))
END
  ;;
*)
  echo "usage: release_test.sh install|man|deb|library-debs|reproducible|maintainer|zip|zip-readme|zip-reproducible ..." >&2
  exit 2
  ;;
esac
