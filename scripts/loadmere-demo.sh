#!/usr/bin/env bash
# Starts Loadmere on a demonstration working folder: a settings record, eight customers and an
# "import.txt" of five pipe-delimited customers, in a fresh folder under /tmp with a home of its
# own (the user's own settings are never touched). Loadmere opens on the display that DISPLAY
# names; the folder is left for a look at CUSTOMER.TPS, cus_back.tps and dostext.txt afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target Loadmere loadmere_demo_prepare

[ -n "${DISPLAY:-}" ] || { echo "Loadmere needs a display: set DISPLAY (or run under xvfb-run)" >&2; exit 1; }
demo=$(mktemp -d /tmp/loadmere-demo-XXXXXX)
export HOME="$demo/home" XDG_CONFIG_HOME="$demo/home/.config" XDG_RUNTIME_DIR="$demo/runtime"
mkdir -p "$XDG_CONFIG_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
build/bin/loadmere_demo_prepare "$demo/work"
echo "Starting Loadmere in $demo/work"
(cd "$demo/work" && "$root/build/bin/Loadmere")
echo "Loadmere ended; the folder is $demo/work"
