#!/usr/bin/env bash
# Draws docs/dispatra-window.png: Dispatra's window on a real X server (Xvfb), with the settings
# of the demonstration (the loopback mail server, a default sender), a test mail typed in and a
# password, read back from the X server. Installs what is missing and builds first.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
picture=${1:-docs/dispatra-window.png}

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target grab_setup_window dispatra_demo_settings

demo=$(mktemp -d /tmp/dispatra-grab-XXXXXX)
trap 'rm -rf "$demo"' EXIT
export HOME="$demo/home" XDG_CONFIG_HOME="$demo/home/.config" XDG_RUNTIME_DIR="$demo/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$demo/work"
mkdir -m 700 "$XDG_RUNTIME_DIR"
build/bin/dispatra_demo_settings 587 "$demo/sent.log"
(cd "$demo/work" && bash "$root/scripts/on-xvfb.sh" "$root/build/bin/grab_setup_window" "$root/$picture")
