#!/usr/bin/env bash
# Draws docs/dispatra-window.png: Dispatra's window on a real X server (Xvfb), with the settings
# of the demonstration (the loopback mail server, a default sender), a test mail typed in and a
# password, read back from the X server. Installs what is missing and builds first.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
picture=${1:-docs/dispatra-window.png}

source scripts/demo-home.sh
build_demo_targets grab_setup_window dispatra_demo_settings

make_demo_home dispatra-grab
trap 'rm -rf "$demo"' EXIT
mkdir -p "$demo/work"
build/bin/dispatra_demo_settings 587 "$demo/sent.log"
(cd "$demo/work" && bash "$root/scripts/on-xvfb.sh" "$root/build/bin/grab_setup_window" "$root/$picture")
