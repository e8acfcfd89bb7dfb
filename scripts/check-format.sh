#!/usr/bin/env bash
# Checks that the C++ lines changed against a base are laid out as .clang-format
# says; the rest of the tree is left as it is. Prints the layout the changed
# lines should have and fails when it differs.
# Usage: scripts/check-format.sh [BASE]
#   BASE: a commit to compare with (uncommitted changes count too). Without it:
#   on a branch other than main, where the branch left main; on main, the last
#   commit's parent. With no history to compare with (a single commit, or no
#   repository at all) there is nothing to check, and the script says so.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! git rev-parse --git-dir >/dev/null 2>&1; then
  echo "check-format: not a git checkout, nothing to compare"
  exit 0
fi
if ! command -v clang-format >/dev/null; then
  echo "check-format: clang-format is missing (scripts/setup.sh installs it)" >&2
  exit 2
fi

base="${1:-${VIRAMO_FORMAT_BASE:-}}"
if [[ -n $base ]] && ! git rev-parse --verify --quiet "$base^{commit}" >/dev/null; then
  echo "check-format: $base names no commit" >&2
  exit 2
fi
if [[ -z $base ]]; then
  branch=$(git symbolic-ref --quiet --short HEAD || true)
  if [[ -n $branch && $branch != main ]] && git rev-parse --verify --quiet main >/dev/null; then
    base=$(git merge-base HEAD main || true)
  elif git rev-parse --verify --quiet 'HEAD~1' >/dev/null; then
    base='HEAD~1'
  fi
fi
if [[ -z $base ]]; then
  echo "check-format: no base to compare with, nothing to check"
  exit 0
fi

short=$(git rev-parse --short "$base")
# The lines each C++ file gained since the base, as clang-format's --lines
# ranges. Renames are followed, so a moved file counts only its changed lines.
declare -A ranges=()
file=
while IFS= read -r line; do
  case $line in
    '+++ b/'*) file=${line#+++ b/} ;;
    '+++ '*) file= ;;
    '@@ '*)
      [[ -n $file ]] || continue
      added=${line#*+}
      added=${added%% *}
      start=${added%,*}
      count=1
      [[ $added == *,* ]] && count=${added#*,}
      ((count > 0)) || continue
      ranges[$file]+=" --lines=$start:$((start + count - 1))"
      ;;
  esac
done < <(git diff -U0 -M --no-color --diff-filter=AMR "$base" -- '*.cpp' '*.h')

failed=0
for file in "${!ranges[@]}"; do
  [[ -f $file && ! -L $file ]] || continue
  # shellcheck disable=SC2086 # the ranges are separate arguments
  if ! difference=$(clang-format --style=file ${ranges[$file]} "$file" | diff -u --label "$file" --label "$file (laid out)" "$file" -); then
    echo "$difference"
    failed=1
  fi
done
if ((failed)); then
  echo "check-format: lines changed since $short differ from .clang-format's layout (above);" >&2
  echo "  git clang-format $short lays them out." >&2
  exit 1
fi
echo "check-format: the lines changed since $short follow .clang-format (${#ranges[@]} files)"
