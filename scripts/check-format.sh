#!/usr/bin/env bash
# Checks that every C++ source and header of the tree is in the style stated in .clang-format.
# Prints the files that are not and exits non-zero; `clang-format -i <file>` puts one right.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
bad=()
for f in "${files[@]}"; do
  clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if [ ${#bad[@]} -gt 0 ]; then
  echo "Not in the tree's style (.clang-format); run clang-format -i on them:" >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
echo "All ${#files[@]} C++ files are in the tree's style."
