#!/usr/bin/env bash
# Builds the programs and the tests (optimised, in build/) and runs every unit and end-to-end
# test with CTest, showing each as it passes. Needs a C++20 compiler, CMake and GoogleTest.
# The longer checks (the tests under AddressSanitizer and UndefinedBehaviorSanitizer, and the
# fuzzers) are scripts/check-all.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build -DBUILD_TESTING=ON
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure --no-tests=error -j"$(nproc)"
