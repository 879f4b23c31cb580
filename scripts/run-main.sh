#!/usr/bin/env bash
# Installs what is missing, builds, and shows what the mail library exports so far.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build
echo "Built: $(ls build/lib build/bin 2>/dev/null | tr '\n' ' ')"
if [ -f build/lib/libkestrom.so ]; then
  echo "Functions the mail library libkestrom.so offers:"
  nm -D --defined-only build/lib/libkestrom.so | awk '$3 ~ /^KS/ {print "  " $3}' | sort
fi
