#!/usr/bin/env bash
# Builds the mail-list reader's fuzz target with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it for a bounded time (seconds, default 30).
# Usage: scripts/fuzz-mail-list.sh [seconds] [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
dir=${2:-build-fuzz-clang}
CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=address >/dev/null
cmake --build "$dir" -j"$(nproc)" --target fuzz_mail_list_reader
work="$dir/fuzz/mail_lists/corpus"
mkdir -p "$work"
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ASAN_OPTIONS=detect_leaks=1 \
  "$dir/bin/fuzz_mail_list_reader" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$dir/fuzz/mail_lists/" "$work" fuzz/mail_lists/corpus
