#!/usr/bin/env bash
# The longer checks, after scripts/test.sh: every test again in a build with AddressSanitizer
# and UndefinedBehaviorSanitizer (build-sanitize/), then each libFuzzer target for a bounded
# time (scripts/fuzz.sh; KELVARA4_FUZZ_SECONDS per target, default 60; needs clang and its
# libFuzzer runtime). Run it before a change lands that touches how files are read or written,
# or memory is used; CI runs it on every change.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build-sanitize -DBUILD_TESTING=ON -DKELVARA4_SANITIZE=ON
cmake --build build-sanitize -j"$(nproc)"
ctest --test-dir build-sanitize --output-on-failure --no-tests=error -j"$(nproc)"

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

scripts/fuzz.sh "${KELVARA4_FUZZ_SECONDS:-60}"
