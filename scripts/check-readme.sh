#!/usr/bin/env bash
# Runs every command of the README in the order written, as a newcomer would, in a fresh clone
# of this checkout's last commit: the ```sh blocks one after another in one shell from the top
# of the clone (set -euo pipefail), then each ```python block with python3 in out/ (passed over
# when numpy is missing). A block right after a line "<!-- check-readme: skip ... -->" is passed
# over. Fails when a command fails, or when the commands change a tracked file or leave an
# untracked one that git does not ignore.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git clone -q "$source_dir" "$work/clone"
cd "$work/clone"

# Block k of language L goes to $work/block-k.L; "skip" marks the next block.
awk -v dir="$work" '
  /^<!-- check-readme: skip/ { skip = 1; next }
  /^```(sh|python)$/ && !inside {
    inside = 1; language = substr($0, 4); count++
    file = sprintf("%s/block-%02d.%s", dir, count, language)
    if (skip) file = "/dev/null"
    skip = 0; next
  }
  /^```$/ && inside { inside = 0; next }
  inside { print > file }
' README.md

for block in "$work"/block-*.sh; do
  echo "check-readme: $(basename "$block")"
  sed 's/^/  | /' "$block"
  bash -euo pipefail "$block" >"$block.log" 2>&1 || {
    cat "$block.log"
    echo "check-readme: the commands of $(basename "$block") failed" >&2
    exit 1
  }
done
python=""
for candidate in python3 /usr/bin/python3; do
  if "$candidate" -c 'import numpy' 2>/dev/null; then
    python=$candidate
    break
  fi
done
if [ -n "$python" ]; then
  for block in "$work"/block-*.python; do
    [ -e "$block" ] || continue
    echo "check-readme: $(basename "$block")"
    (cd out && "$python" "$block") >"$block.log" 2>&1 || {
      cat "$block.log"
      echo "check-readme: the Python of $(basename "$block") failed" >&2
      exit 1
    }
  done
else
  echo "check-readme: numpy is missing: the Python blocks are passed over"
fi

# With CHECK_README_SHOW set, what the commands printed.
if [ -n "${CHECK_README_SHOW:-}" ]; then cat "$work"/block-*.log; fi

changed=$(git status --porcelain)
if [ -n "$changed" ]; then
  echo "check-readme: the README's commands changed the checkout:" >&2
  echo "$changed" >&2
  exit 1
fi
echo "check-readme: every command ran; the checkout is unchanged"
