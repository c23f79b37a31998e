#!/usr/bin/env bash
# Checks that every C++ source of the tree is formatted by the tree's .clang-format and
# names the files that are not. To format them: clang-format -i FILE...
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
else
  mapfile -d '' files < <(find app lib platform tests bench fuzz -name '*.cpp' -o -name '*.h' -print0)
fi
# clang-format names each file it would change in a warning line "FILE:LINE:COL: ...".
unformatted=$( (printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" clang-format --dry-run --Werror 2>&1 || true) |
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error:.*/\1/p' | sort -u)
if [ -n "$unformatted" ]; then
  echo "not formatted (clang-format -i):" $unformatted >&2
  exit 1
fi
echo "format: ${#files[@]} sources formatted"
