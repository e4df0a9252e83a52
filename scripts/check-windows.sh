#!/usr/bin/env bash
# The Windows build, checked on Linux: cross-builds the three programs as .exe with MinGW-w64
# (cmake/mingw-w64-x86_64.cmake, in build-windows/) and runs every golden case
# (tests/e2e/cases/*) and example (examples/*) under Wine, as the end-to-end tests run them on
# Linux: the case's input files copied into an empty folder, its "args" (one per line) as the
# command line and its "stdin" as standard input. For each case it compares with the expected
# files of the case:
#   - the exit status, standard output and standard error: exactly;
#   - the set of files the run leaves (besides its inputs): exactly;
#   - each file's contents: exactly, but for real numbers, which may differ within the bound
#     below (scripts/compare-outputs.py);
# and every initial-data file the Windows program writes must pass the Linux kelvara4-check
# as the expected file does (the same exit status, which is its verdict; the figures of its
# findings may differ where the numbers do). Then it runs the shipped
# example twice in one folder, and with the data file named by a command-line argument in a
# subfolder, as sub\out.dat and as sub/out.dat (each leaving exactly the files a Linux run
# leaves); and ends runs with Ctrl-C: Wine turns a SIGINT sent to the process into the console
# Ctrl-C event, which tests/tools/wine_ctrl_c.cpp sends while the outputs are being written or put
# in place, until three runs have been ended while writing (at most 40 runs), checking that
# each run leaves both earlier files or both new ones and no temporary file. (The console's
# other events, Ctrl-Break and closing its window, take the same handler; they need a console
# window to send them and are not tested here.) scripts/check-all.sh runs this script.
#
# Needs mingw-w64, wine, g++ and python3 (Debian: apt-get install mingw-w64 wine wine64 python3).
# Every Wine command is bounded in time (KELVARA4_WINE_TIMEOUT seconds, default 300 for setting
# up the Wine prefix, a tenth of it for each run), so that a Wine that hangs fails the check. Prints
# one line per case with how many numbers differ from Linux's; fails when anything is out of
# bounds.
#
# THE BOUND for a real number a (Linux) against b (Windows):
#     |a - b| <= R max(|a|, |b|) + R M + one unit in the last written digit of either,
#     R = 2^-40 (about 9.1e-13), M = the largest magnitude among the file's differing numbers.
# Where it comes from. Everything the run computes is rounded operation by operation on both
# platforms (IEEE doubles, SSE2, no contraction): the only difference is the platform's sin,
# cos and pow. Measured (bench/math_accuracy.cpp) over the 3112 calls the cases make, with the
# large override angles added: with textio/trigonometry.h's exact argument reduction, 4 of
# 2997 sines and cosines and 3 of the 24 of angles above 1e6 differ from glibc's, by 1 ulp
# each (without it 8 differ by up to 2.5e11 ulps, and every large one by up to 1.7e16); 2 of
# 91 powers differ, by 1 ulp. Each result therefore
# starts from inputs that differ by at most a few ulps (2^-53 relative each). The layouts turn
# a body's state by up to N rotations one after the other (N <= 1000 in the cases); a rotation
# is orthogonal, so it passes a relative perturbation of its input on unchanged and adds the
# differences of its own four factors (a few ulps): after N steps a state differs by at most
# about 4 (N + 10) ulps relative, below 2^-40 for N <= 2000. That is the relative part.
# A number that is the leftover of a cancellation (a barycentre sum, a coordinate that is
# zero but for rounding) is no such relative quantity: its absolute difference is bounded by
# the same relative bound times the magnitudes that entered the sum, which are the file's
# positions, velocities and masses times one another, at most the file's largest differing
# number M (numbers that are the same on both platforms, the parameters passed through, do not
# enter M). That is the absolute part. A number is written to a fixed count of digits: two
# values within the bound may still round to texts one unit apart in the last digit.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
. scripts/golden_case.sh

# KELVARA4_WINDOWS_BUILD and KELVARA4_WINDOWS_CMAKE_ARGS choose another build folder and add
# configuration options, e.g. -DKELVARA4_REDUCED_TRIG=OFF to see the library's own sin and cos.
build=${KELVARA4_WINDOWS_BUILD:-build-windows}
read -r -a cmake_args <<<"${KELVARA4_WINDOWS_CMAKE_ARGS:-}"
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DBUILD_TESTING=OFF "${cmake_args[@]}" >/dev/null
cmake --build "$build" -j2 --target kelvara4 kelvara4-check kelvara4-params
exe=$root/$build/kelvara4.exe
# The Linux checker, for the Windows data files.
cmake -S . -B build >/dev/null
cmake --build build -j2 --target kelvara4 kelvara4-check >/dev/null
checker=$root/build/check/kelvara4-check

work=$(mktemp -d)
export WINEPREFIX="$work/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine's server for the prefix, and the programs it keeps running there, outlive the run for a
# while: they are stopped first, and the prefix removed once they are gone.
cleanup() {
  timeout 60 wineserver -k 2>/dev/null || true
  timeout 60 wineserver -w 2>/dev/null || true
  for _ in 1 2 3 4 5; do rm -rf "$work" 2>/dev/null && return; sleep 1; done
  rm -rf "$work"
}
trap cleanup EXIT
wine=$(command -v wine64 || command -v wine)
setup_timeout=${KELVARA4_WINE_TIMEOUT:-300}
run_timeout=$((setup_timeout / 10))
# A fresh Wine prefix is set up once, headless, before the first program (which would do it
# and speak on standard error); the first time on a machine this may take a minute.
if ! timeout "$setup_timeout" "$wine" wineboot --init >/dev/null 2>&1; then
  echo "check-windows: Wine could not set up its prefix within ${setup_timeout} s" >&2
  exit 1
fi
timeout "$setup_timeout" wineserver -w 2>/dev/null || true
if ! timeout "$run_timeout" "$wine" "$root/$build/params/kelvara4-params.exe" --version >/dev/null 2>&1; then
  echo "check-windows: Wine cannot run the Windows programs" >&2
  exit 1
fi

failed=0
total=0
for case in tests/e2e/cases/* examples/*; do
  [ -d "$case/expected" ] || continue
  total=$((total + 1))
  dir=$work/run
  rm -rf "$dir"
  mkdir -p "$dir"
  prepare_case "$case" "$dir"
  status=$(run_case "$case" "$dir" "$work/stdout" "$work/stderr" timeout "$run_timeout" "$wine" "$exe")
  compare_case "$case" "$dir" "$status" "$work/stdout" "$work/stderr"
  for file in $expected_files; do
    [ -f "$dir/$file" ] || continue
    # An initial-data file (any file but the report): the Linux checker must find in it what
    # it finds in the expected one.
    if [ "$file" != Kelvara4Err ] && [ -f "$dir/Kelvara4.dat" ]; then
      mkdir -p "$work/expected-check"
      cp "$case/expected/$file" "$work/expected-check/$file"
      cp "$dir/Kelvara4.dat" "$work/expected-check/"
      want=0
      (cd "$work/expected-check" && "$checker" "$file" >"$work/check-expected" 2>&1) || want=$?
      got=0
      (cd "$dir" && "$checker" "$file" >"$work/check-windows" 2>&1) || got=$?
      rm -rf "$work/expected-check"
      if [ "$got" != "$want" ]; then
        problems+=("kelvara4-check on $file: status $got, on the expected file $want:"
          "$(head -c 300 "$work/check-windows")")
      elif [ "$want" != 0 ]; then
        summary+=("(kelvara4-check: status $want on both)")
      fi
    fi
  done
  report_case "$case" || failed=$((failed + 1))
done

# Two runs in a row in one folder, and a data file in a subfolder named both ways.
extra() {
  local label=$1
  shift
  total=$((total + 1))
  if "$@"; then echo "ok   $label"; else echo "FAIL $label"; failed=$((failed + 1)); fi
}
# The files a run of examples/default leaves beside its parameter file, in folder $1 (and
# no temporary file): the Linux run's.
same_files_as_linux() {
  [ "$(cd "$1" && ls -A)" = "$(printf '%s\n' Kelvara4.dat Kelvara4Err ring8.dat)" ] &&
    python3 scripts/compare-outputs.py examples/default/expected/ring8.dat "$1/ring8.dat" >/dev/null &&
    python3 scripts/compare-outputs.py examples/default/expected/Kelvara4Err "$1/Kelvara4Err" >/dev/null
}
second_run() {
  local dir=$work/twice
  rm -rf "$dir" && mkdir -p "$dir" && cp examples/default/Kelvara4.dat "$dir/"
  (cd "$dir" && timeout "$run_timeout" "$wine" "$exe" && timeout "$run_timeout" "$wine" "$exe") \
    >"$work/stdout" 2>"$work/stderr" &&
    [ ! -s "$work/stdout" ] && [ ! -s "$work/stderr" ] && same_files_as_linux "$dir"
}
subfolder_name() {
  local dir=$work/sub-$2
  rm -rf "$dir" && mkdir -p "$dir/sub"
  # Record 12 blank: the first command-line argument names the data file.
  sed '12s/^\(.\{59\}\)[^\r]*/\1            /' examples/default/Kelvara4.dat >"$dir/Kelvara4.dat"
  (cd "$dir" && timeout "$run_timeout" "$wine" "$exe" "$1") >"$work/stdout" 2>"$work/stderr" &&
    [ ! -s "$work/stdout" ] && [ ! -s "$work/stderr" ] &&
    [ "$(cd "$dir" && ls -A)" = "$(printf '%s\n' Kelvara4.dat Kelvara4Err sub)" ] &&
    [ "$(cd "$dir/sub" && ls -A)" = out.dat ] &&
    python3 scripts/compare-outputs.py examples/default/expected/ring8.dat "$dir/sub/out.dat" >/dev/null
}
# A name as Windows spells it, $1, names the data file (record 12 blank): the run's exit
# status $2, the files it leaves besides Kelvara4.dat ($3, sorted, one line each; a data file
# is the Linux run's ring8.dat) and its standard error $4, exactly.
windows_name() {
  local dir=$work/name
  rm -rf "$dir" && mkdir -p "$dir"
  sed '12s/^\(.\{59\}\)[^\r]*/\1            /' examples/default/Kelvara4.dat >"$dir/Kelvara4.dat"
  local status=0
  (cd "$dir" && timeout "$run_timeout" "$wine" "$exe" "$1") >"$work/stdout" 2>"$work/stderr" ||
    status=$?
  [ "$status" = "$2" ] && [ ! -s "$work/stdout" ] && [ "$(cat "$work/stderr")" = "$4" ] &&
    [ "$(cd "$dir" && ls -A | grep -vxF Kelvara4.dat)" = "$3" ] || return 1
  local file
  for file in $3; do
    [ "$file" = Kelvara4Err ] && continue
    python3 scripts/compare-outputs.py examples/default/expected/ring8.dat "$dir/$file" >/dev/null ||
      return 1
  done
}
refusal="kelvara4: run refused: command-line argument 1 names"
# Windows compares names regardless of case: these are the parameter file and the report.
extra "Windows names: KELVARA4.DAT is the parameter file" windows_name KELVARA4.DAT 1 "" \
  "$refusal 'KELVARA4.DAT', which is the parameter file Kelvara4.dat: the initial-data file must not overwrite it"
extra "Windows names: kelvara4err is the report" windows_name kelvara4err 1 "" \
  "$refusal 'kelvara4err', which is the report file Kelvara4Err: the initial-data file must not overwrite it"
# The null device, in any folder and any case, is written in place.
extra "Windows names: nul is the null device" windows_name nul 0 Kelvara4Err ""
# A drive letter, and a name that is not ASCII (UTF-8 on the command line through the
# programs' manifest, UTF-16 to the system).
extra "Windows names: a path from its drive letter" windows_name "$(winepath -w "$work/name")\\abs.dat" 0 \
  "$(printf '%s\n' Kelvara4Err abs.dat)" ""
extra "Windows names: Ωmega.dat" windows_name "Ωmega.dat" 0 "$(printf '%s\n' Kelvara4Err Ωmega.dat)" ""

# Standard output passes bytes as they stand from the start of each program: its help and the
# checker's summary are the Linux programs' bytes.
same_output() {
  local dir=$work/output
  rm -rf "$dir" && mkdir -p "$dir" && cp examples/default/expected/ring8.dat examples/default/Kelvara4.dat "$dir/"
  (cd "$dir" && timeout "$run_timeout" "$wine" "$exe" --help) >"$work/windows-help" 2>&1 &&
    "$root/build/kelvara4" --help >"$work/linux-help" 2>&1 && cmp -s "$work/windows-help" "$work/linux-help" &&
    (cd "$dir" && timeout "$run_timeout" "$wine" "$root/$build/check/kelvara4-check.exe" ring8.dat) \
      >"$work/windows-check" 2>&1 &&
    (cd "$dir" && "$checker" ring8.dat) >"$work/linux-check" 2>&1 && cmp -s "$work/windows-check" "$work/linux-check"
}
extra "kelvara4 --help and kelvara4-check's summary: the Linux bytes" same_output

# A report that another program holds open without letting it be deleted cannot be replaced:
# the run fails at its commit, the initial-data file already in place goes back, and no
# temporary or backup file is left.
held_report() {
  local dir=$work/held
  rm -rf "$dir" && mkdir -p "$dir"
  cp examples/default/Kelvara4.dat "$dir/"
  printf 'old data\r\n' >"$dir/ring8.dat"
  printf 'old report\r\n' >"$dir/Kelvara4Err"
  "$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")" -municode -O2 -static \
    -o "$work/hold_open.exe" tests/tools/hold_open.cpp ||
    return 1
  rm -f "$work/hold-in" && mkfifo "$work/hold-in"
  (cd "$dir" && timeout "$run_timeout" "$wine" "$work/hold_open.exe" Kelvara4Err <"$work/hold-in" >"$work/hold-out") &
  local holder=$! status=0
  exec {hold}>"$work/hold-in"
  local tries
  # wait for the holder to open the report, as long as one run may take
  for tries in $(seq $((run_timeout * 5))); do grep -q held "$work/hold-out" && break; sleep 0.2; done
  (cd "$dir" && timeout "$run_timeout" "$wine" "$exe") >"$work/stdout" 2>"$work/stderr" || status=$?
  exec {hold}>&-
  wait "$holder" || return 1
  [ "$status" = 1 ] && [ ! -s "$work/stdout" ] &&
    [ "$(cat "$work/stderr")" = "kelvara4: cannot replace file 'Kelvara4Err': Permission denied" ] &&
    [ "$(cd "$dir" && ls -A)" = "$(printf '%s\n' Kelvara4.dat Kelvara4Err ring8.dat)" ] &&
    [ "$(cat "$dir/ring8.dat")" = $'old data\r' ] && [ "$(cat "$dir/Kelvara4Err")" = $'old report\r' ]
}
extra "examples/default with its report held open by another program" held_report

# Ctrl-C while the outputs are written or put in place (see the top).
ctrl_c() {
  g++ -std=c++20 -O2 -o "$work/wine_ctrl_c" tests/tools/wine_ctrl_c.cpp &&
    TMPDIR=$work "$work/wine_ctrl_c" "$wine" "$exe" tests/e2e/cases/keplerN1000 k1000.dat 40 3 |
    sed 's/^/     /'
}
# Very large angles: an override turnFactor of 1e15 and more turns by angles whose reduction
# by pi/2 needs pi to hundreds of bits. The Linux program's files are the reference.
large_turn() {
  local dir=$work/turn-$1
  rm -rf "$dir" && mkdir -p "$dir/linux" "$dir/windows"
  for side in linux windows; do
    cp "examples/$2/Kelvara4.dat" "$dir/$side/"
    printf '%s\r\n' "$1" >"$dir/$side/file_okf.dat"
  done
  (cd "$dir/linux" && "$root/build/kelvara4") >/dev/null 2>&1 || true
  (cd "$dir/windows" && timeout "$run_timeout" "$wine" "$exe") >/dev/null 2>&1 || true
  local file ok=0
  for file in "$dir/linux"/*; do
    [ -f "$dir/windows/$(basename "$file")" ] || return 1
    python3 scripts/compare-outputs.py "$file" "$dir/windows/$(basename "$file")" || ok=1
  done
  return $ok
}
extra "examples/kepler-orbit turned by turnFactor 1e15" large_turn 1e15 kepler-orbit
extra "examples/default turned by turnFactor 1.2345678901234e300" large_turn 1.2345678901234e300 default
extra "examples/default run twice in one folder" second_run
extra 'examples/default writing sub\out.dat' subfolder_name 'sub\out.dat' backslash
extra "examples/default writing sub/out.dat" subfolder_name 'sub/out.dat' slash
extra "tests/e2e/cases/keplerN1000 ended by Ctrl-C" ctrl_c

echo "check-windows: $((total - failed)) of $total passed"
[ "$failed" -eq 0 ]
