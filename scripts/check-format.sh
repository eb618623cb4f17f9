#!/usr/bin/env bash
# Every C++ file of the tree follows .clang-format. Run by the test command; lists the files that
# differ and how to fix them. `scripts/check-format.sh --fix` formats them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(find app bench engine gameplay interface localisation menu platform services tests tools utils \
  \( -name '*.cpp' -o -name '*.h' \) -print 2>/dev/null | sort)
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
# One clang-format run over every file; its warnings name the files that differ.
mapfile -t bad < <(clang-format --dry-run "${files[@]}" 2>&1 | sed -n 's/^\([^:]*\.\(cpp\|h\)\):[0-9]*:[0-9]*: warning:.*/\1/p' | sort -u)
if [ ${#bad[@]} -gt 0 ]; then
  printf 'check-format: not formatted: %s\n' "${bad[@]}" >&2
  echo "check-format: run scripts/check-format.sh --fix (clang-format -i) and commit" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files follow .clang-format"
