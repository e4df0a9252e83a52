# Sourced by scripts/check-windows.sh and scripts/check-32bit.sh: one golden case (a folder of
# tests/e2e/cases/ or examples/) run by another build of kelvara4 and compared with the case's
# expected files, as the end-to-end tests compare them.

# Copies the case's input files (all but expected/, args, stdin and a README) into the empty
# folder $2 and lists their names in the array `inputs`.
prepare_case() {
  local case=$1 dir=$2 input base
  inputs=()
  for input in "$case"/*; do
    base=$(basename "$input")
    case $base in expected | args | stdin | README*) continue ;; esac
    cp "$input" "$dir/"
    inputs+=("$base")
  done
}

# Runs the command given after the first four arguments in folder $2 as the end-to-end tests
# run case $1: the case's "args" as its arguments, its "stdin" (or nothing) as standard input,
# standard output and standard error to the files $3 and $4. Prints its exit status.
run_case() {
  local case=$1 dir=$2 out=$3 err=$4 input=/dev/null status=0
  shift 4
  local -a args=()
  [ -f "$case/args" ] && mapfile -t args <"$case/args"
  [ -f "$case/stdin" ] && input=$(realpath "$case/stdin")
  (cd "$dir" && "$@" "${args[@]}" <"$input" >"$out" 2>"$err") || status=$?
  echo "$status"
}

# Compares a run of case $1 in folder $2, which ended with status $3 and wrote $4 and $5 to
# standard output and standard error, with the case's expected files: the status, the streams
# and the set of files the run leaves exactly, each file's contents exactly but for real
# numbers, which may differ within scripts/compare-outputs.py's bound. Fills the arrays
# `problems` (what is out of bounds) and `summary` (how many numbers differ, file by file),
# and sets `expected_files` to the names the case expects.
compare_case() {
  local case=$1 dir=$2 status=$3 out=$4 err=$5 expected_status=0 produced file result
  problems=()
  summary=()
  [ -f "$case/expected/.status" ] && expected_status=$(cat "$case/expected/.status")
  [ "$status" = "$expected_status" ] || problems+=("exit status $status, expected $expected_status")
  for stream in stdout stderr; do
    local got=$out
    [ "$stream" = stderr ] && got=$err
    if [ -f "$case/expected/.$stream" ]; then
      cmp -s "$case/expected/.$stream" "$got" || problems+=("standard $stream differs")
    elif [ -s "$got" ]; then
      problems+=("unexpected standard $stream: $(head -c 200 "$got")")
    fi
  done
  produced=$(cd "$dir" && ls -A | grep -vxF -f <(printf '%s\n' "${inputs[@]}") || true)
  expected_files=$(cd "$case/expected" && ls -A | grep -v '^\.\(status\|stdout\|stderr\)$' || true)
  [ "$produced" = "$expected_files" ] ||
    problems+=("files $(echo $produced), expected $(echo $expected_files)")
  for file in $expected_files; do
    [ -f "$dir/$file" ] || continue
    if result=$(python3 scripts/compare-outputs.py "$case/expected/$file" "$dir/$file"); then
      summary+=("$file: $result")
    else
      problems+=("$file: $result")
    fi
  done
}

# Prints the case's line: "ok   CASE: ..." or "FAIL CASE" with its problems; returns 1 on a
# failure.
report_case() {
  local case=$1
  if ((${#problems[@]})); then
    echo "FAIL $case"
    printf '     %s\n' "${problems[@]}" "${summary[@]}"
    return 1
  fi
  echo "ok   $case: ${summary[*]:-no files}"
}
