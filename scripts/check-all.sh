#!/usr/bin/env bash
# The longer checks, after scripts/test.sh: the manual pages rendered without a warning, every
# command of the README run in a fresh clone (scripts/check-readme.sh), every test again in a
# build with AddressSanitizer and UndefinedBehaviorSanitizer (build-sanitize/); every test again
# with the generic POSIX platform layer (build-generic-posix/); every test again built by clang
# with libc++, the standard library of macOS (build-libcxx/, needs clang, libc++-14-dev,
# libc++abi-14-dev and GoogleTest's sources in /usr/src/googletest); the Windows build, every
# golden case and example run under Wine (scripts/check-windows.sh; needs mingw-w64, wine and
# wine64); the 32-bit x86 build against the golden cases (scripts/check-32bit.sh; needs
# g++-multilib); then each libFuzzer target for a bounded time (scripts/fuzz.sh;
# KELVARA4_FUZZ_SECONDS per target, default 60; needs clang and its libFuzzer runtime). Run it
# before a change lands that touches how files are read or written, or memory is used; CI runs
# it on every change.
set -euo pipefail
cd "$(dirname "$0")/.."

# The manual pages render without a warning (groff and man-db).
for page in man/*.1; do
  warnings=$(groff -man -ww -z "$page" 2>&1; LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l -Tutf8 "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "$page: $warnings" >&2
    exit 1
  fi
done

# Every command of the README, in order, in a fresh clone of the last commit (a few minutes).
scripts/check-readme.sh

cmake -S . -B build-sanitize -DBUILD_TESTING=ON -DKELVARA4_SANITIZE=ON
cmake --build build-sanitize -j"$(nproc)"
ctest --test-dir build-sanitize --output-on-failure --no-tests=error -j"$(nproc)"

# The generic POSIX platform layer (no name exchange, as the BSDs and macOS build it): every
# test again.
cmake -S . -B build-generic-posix -DBUILD_TESTING=ON -DKELVARA4_GENERIC_POSIX=ON
cmake --build build-generic-posix -j"$(nproc)"
ctest --test-dir build-generic-posix --output-on-failure --no-tests=error -j"$(nproc)"

# libc++ 14 has no std::from_chars for doubles: this build reads them with strtod. It also
# takes the exactly reduced sine and cosine (KELVARA4_REDUCED_TRIG, the Windows build's), which
# must leave every golden file as it is. The installed GoogleTest is built for libstdc++, so
# this build compiles its own from the sources.
cmake -S . -B build-libcxx -DBUILD_TESTING=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS=-stdlib=libc++ -DCMAKE_EXE_LINKER_FLAGS=-stdlib=libc++ \
  -DKELVARA4_GTEST_SOURCE=/usr/src/googletest -DKELVARA4_REDUCED_TRIG=ON
cmake --build build-libcxx -j"$(nproc)"
ctest --test-dir build-libcxx --output-on-failure --no-tests=error -j"$(nproc)"

# kelvara4-check built without its preview, as on a machine without Boost: it checks the
# shipped example as before and says that --preview is left out (status 2).
cmake -S . -B build-nopreview -DBUILD_TESTING=OFF -DKELVARA4_PREVIEW=OFF
cmake --build build-nopreview -j"$(nproc)" --target kelvara4 kelvara4-check
root=$PWD
smoke=$(mktemp -d)
trap 'rm -rf "$smoke"' EXIT
cp examples/default/Kelvara4.dat "$smoke/"
(
  cd "$smoke"
  "$root/build-nopreview/kelvara4"
  "$root/build-nopreview/check/kelvara4-check" >/dev/null
  status=0
  "$root/build-nopreview/check/kelvara4-check" --preview >/dev/null 2>err || status=$?
  if [ "$status" -ne 2 ] || ! grep -q 'is left out of this build' err; then
    echo "kelvara4-check without its preview: unexpected answer to --preview" >&2
    exit 1
  fi
)

# The Windows build (MinGW-w64), every golden case and example under Wine against the Linux
# files, Windows names and Ctrl-C.
scripts/check-windows.sh

# The 32-bit x86 build (SSE2 doubles), every golden case and example against the 64-bit files.
scripts/check-32bit.sh

scripts/fuzz.sh "${KELVARA4_FUZZ_SECONDS:-60}"
