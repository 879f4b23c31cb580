#!/usr/bin/env bash
# Builds one fuzz target with clang (libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer,
# the libraries under it instrumented for coverage too) and runs it for a bounded time.
# Usage: scripts/fuzz.sh <target folder under fuzz/> [seconds, default 30] [build folder]
#        scripts/fuzz.sh            lists the targets
# New inputs collect in the build folder; a failing input is written there as crash-*.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ]; then
  echo "usage: $0 <target> [seconds] [build folder]; targets:"
  for f in fuzz/*/CMakeLists.txt; do
    folder=${f#fuzz/}
    [ "${folder%%/*}" = driver ] || echo "  ${folder%%/*}"
  done
  exit 2
fi
folder=$1
seconds=${2:-30}
dir=${3:-build-fuzz-clang}
[ -f "fuzz/$folder/CMakeLists.txt" ] || { echo "no fuzz target in fuzz/$folder" >&2; exit 2; }
name=$(sed -n 's/^ *add_fuzz_target(\([A-Za-z0-9_]*\).*/\1/p' "fuzz/$folder/CMakeLists.txt" | head -n 1)
[ -n "$name" ] || { echo "fuzz/$folder/CMakeLists.txt names no add_fuzz_target" >&2; exit 2; }
max_len=$(sed -n 's/.*MAX_LEN \([0-9]*\).*/\1/p' "fuzz/$folder/CMakeLists.txt" | head -n 1)

CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=address \
  -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build "$dir" -j"$(nproc)" --target "fuzz_$name"
work="$dir/fuzz/$folder/corpus"
mkdir -p "$work"
options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
         -artifact_prefix="$dir/fuzz/$folder/")
[ -f "fuzz/$folder/dictionary" ] && options+=(-dict="fuzz/$folder/dictionary")
[ -n "$max_len" ] && options+=(-max_len="$max_len")
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ASAN_OPTIONS=detect_leaks=1 \
  "$dir/bin/fuzz_$name" "${options[@]}" "$work" "fuzz/$folder/corpus"
