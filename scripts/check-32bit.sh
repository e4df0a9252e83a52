#!/usr/bin/env bash
# The 32-bit x86 build (gcc -m32, in build-m32/), checked on this machine: CMake gives it SSE2
# doubles (-msse2 -mfpmath=sse) or refuses to configure it, so that no double is evaluated in
# x87 extended precision. Every golden case (tests/e2e/cases/*) and example (examples/*) is
# run as the end-to-end tests run them (the case's inputs copied into an empty folder, its
# "args" as the command line, its "stdin" as standard input) and compared with the case's
# expected files: exit status, standard output, standard error and the set of files exactly,
# and each file's contents exactly but for real numbers, which may differ within the bound
# scripts/check-windows.sh derives (scripts/compare-outputs.py): 32-bit glibc's sin, cos and
# pow differ from the 64-bit ones in a last bit now and then, and nothing else does.
# scripts/check-all.sh runs this script. Needs g++-multilib and python3.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
. scripts/golden_case.sh

cmake -S . -B build-m32 -DBUILD_TESTING=OFF -DCMAKE_C_FLAGS=-m32 -DCMAKE_CXX_FLAGS=-m32 \
  -DCMAKE_EXE_LINKER_FLAGS=-m32 >/dev/null
cmake --build build-m32 -j"$(nproc)" --target kelvara4
program=$root/build-m32/kelvara4
file "$program" | grep -q 'ELF 32-bit' || { echo "check-32bit: $program is not 32-bit" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
total=0
for case in tests/e2e/cases/* examples/*; do
  [ -d "$case/expected" ] || continue
  total=$((total + 1))
  dir=$work/run
  rm -rf "$dir" && mkdir -p "$dir"
  prepare_case "$case" "$dir"
  status=$(run_case "$case" "$dir" "$work/stdout" "$work/stderr" "$program")
  compare_case "$case" "$dir" "$status" "$work/stdout" "$work/stderr"
  report_case "$case" || failed=$((failed + 1))
done
echo "check-32bit: $((total - failed)) of $total passed"
[ "$failed" = 0 ]
