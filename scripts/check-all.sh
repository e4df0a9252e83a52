#!/usr/bin/env bash
# The longer checks, after scripts/test.sh: every test again in a build with AddressSanitizer
# and UndefinedBehaviorSanitizer (build-sanitize/), every test again with the generic POSIX
# platform layer (build-generic-posix/), then each libFuzzer target for a bounded
# time (scripts/fuzz.sh; KELVARA4_FUZZ_SECONDS per target, default 60; needs clang and its
# libFuzzer runtime). Run it before a change lands that touches how files are read or written,
# or memory is used; CI runs it on every change.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build-sanitize -DBUILD_TESTING=ON -DKELVARA4_SANITIZE=ON
cmake --build build-sanitize -j"$(nproc)"
ctest --test-dir build-sanitize --output-on-failure --no-tests=error -j"$(nproc)"

# The generic POSIX platform layer (no name exchange, as the BSDs and macOS build it): every
# test again.
cmake -S . -B build-generic-posix -DBUILD_TESTING=ON -DKELVARA4_GENERIC_POSIX=ON
cmake --build build-generic-posix -j"$(nproc)"
ctest --test-dir build-generic-posix --output-on-failure --no-tests=error -j"$(nproc)"

scripts/fuzz.sh "${KELVARA4_FUZZ_SECONDS:-60}"
