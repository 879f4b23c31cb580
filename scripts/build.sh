#!/usr/bin/env bash
# Configures and builds into the folder given (default: build). Extra arguments go to cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
# Arguments before "--target" go to the configure step, the rest to the build step.
configure=()
while [ $# -gt 0 ] && [ "$1" != "--target" ]; do configure+=("$1"); shift; done
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${configure[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc)" "$@"
