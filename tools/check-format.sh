#!/usr/bin/env bash
# Fails when a C++ source of ours is not formatted as .clang-format says; prints what differs.
# Usage: tools/check-format.sh            every tracked .cpp and .h file
#        tools/check-format.sh --fix      formats them in place instead
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
clang-format --dry-run -Werror "${files[@]}"
echo "check-format.sh: ${#files[@]} files formatted as .clang-format says"
