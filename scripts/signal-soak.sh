#!/usr/bin/env bash
# Ends runs of kelvara4 on the shipped example with SIGINT and SIGTERM (alternately) at random
# moments and counts the pairs of outputs left mixed: a new initial-data file beside an earlier
# report (or the other way round), or an output gone. A measurement, not a test: the count of
# runs and the window are arguments.
#   scripts/signal-soak.sh [PROGRAM] [RUNS] [MAX_DELAY_MICROSECONDS]
# PROGRAM defaults to build/kelvara4, RUNS to 1000; the window to 0, which sends each signal
# between half the measured length of a run and a tenth more than it, where outputs are put
# in place.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program="${1:-$root/build/kelvara4}"
runs="${2:-1000}"
window="${3:-0}"
driver="$(mktemp -d)/signal_soak"
g++ -std=c++20 -O2 -o "$driver" "$root/tests/tools/signal_soak.cpp"
status=0
"$driver" "$program" "$root/examples/default" "$runs" "$window" || status=$?
rm -rf "$(dirname "$driver")"
exit "$status"
