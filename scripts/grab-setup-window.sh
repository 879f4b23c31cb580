#!/usr/bin/env bash
# Draws docs/dispatra-window.png: Dispatra's window on a real X server (Xvfb), with the settings
# of the demonstration (the loopback mail server, a default sender), a test mail typed in and a
# password, read back from the X server. Installs what is missing and builds first.
#   bash scripts/grab-setup-window.sh [<picture.png>]   (a relative path is taken from where you are)
set -euo pipefail
# The picture's place as the caller named it, before the script moves to the tree's top.
picture=$(realpath -m "${1:-$(dirname "$0")/../docs/dispatra-window.png}")
cd "$(dirname "$0")/.."
root=$(pwd)

source scripts/demo-home.sh
build_demo_targets grab_setup_window dispatra_demo_settings

make_demo_home dispatra-grab
trap 'rm -rf "$demo"' EXIT
mkdir -p "$demo/work"
build/bin/dispatra_demo_settings 587 "$demo/sent.log"
(cd "$demo/work" && bash "$root/scripts/on-xvfb.sh" "$root/build/bin/grab_setup_window" "$picture")
