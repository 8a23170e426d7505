#!/usr/bin/env bash
# Checks that the C++ lines changed since the branch left main follow
# .clang-format (only changed lines: the rest of the tree keeps its layout).
# The base is $FORMAT_BASE, else origin/main, else main. With no base, or a
# shallow history where the merge base cannot be found, the check is skipped.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v git-clang-format >/dev/null 2>&1 || ! command -v clang-format >/dev/null 2>&1; then
  echo "format check: clang-format not installed, skipped"
  exit 0
fi
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "format check: not a git checkout, skipped"
  exit 0
fi

base_ref=""
for ref in "${FORMAT_BASE:-}" origin/main main; do
  if [ -n "$ref" ] && git rev-parse --verify -q "$ref^{commit}" >/dev/null; then
    base_ref=$ref
    break
  fi
done
if [ -z "$base_ref" ]; then
  echo "format check: no base branch, skipped"
  exit 0
fi
if ! base=$(git merge-base HEAD "$base_ref" 2>/dev/null); then
  echo "format check: no merge base with $base_ref (shallow history?), skipped"
  exit 0
fi

# The changed lines are found with rename detection: a moved file is checked
# on the lines its move changed, not as a new file.
out=$(python3 scripts/format-changed.py "$base" "$(command -v clang-format)" 2>&1) || true
case "$out" in
  "")
    echo "format check: changed lines since ${base:0:12} are formatted"
    exit 0
    ;;
esac
echo "$out"
echo "format check: the lines above do not follow .clang-format (run: git clang-format $base)" >&2
exit 1
