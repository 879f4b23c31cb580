#!/usr/bin/env bash
# Starts Loadmere on a demonstration working folder: a settings record, eight customers and an
# "import.txt" of five pipe-delimited customers, in a fresh folder under /tmp with a home of its
# own (the user's own settings are never touched). Loadmere opens on the display that DISPLAY
# names; the folder is left for a look at CUSTOMER.TPS, cus_back.tps and dostext.txt afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

source scripts/demo-home.sh
build_demo_targets Loadmere loadmere_demo_prepare

[ -n "${DISPLAY:-}" ] || { echo "Loadmere needs a display: set DISPLAY (or run under xvfb-run)" >&2; exit 1; }
make_demo_home loadmere-demo
build/bin/loadmere_demo_prepare "$demo/work"
echo "Starting Loadmere in $demo/work"
(cd "$demo/work" && "$root/build/bin/Loadmere")
echo "Loadmere ended; the folder is $demo/work"
