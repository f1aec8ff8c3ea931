#!/usr/bin/env bash
# Builds zarv and runs every test: the normal build with warnings as errors,
# then the same tests under AddressSanitizer and UndefinedBehaviorSanitizer.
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
  "libgtest-dev:test -f /usr/include/gtest/gtest.h"
  "libgeographiclib-dev:test -f /usr/include/GeographicLib/Geodesic.hpp"
)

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
    echo "test.sh: missing ${missing[*]}; install with: sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
fi

build_and_test() {
  local dir=$1
  shift
  echo "== $dir"
  cmake -S . -B "$dir" -DZARV_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs" >/dev/null
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure
}

build_and_test build
build_and_test build-sanitize -DZARV_SANITIZE=ON
