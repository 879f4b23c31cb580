#!/usr/bin/env bash
# Opens Dispatra, the mail setup and test window, against a mail server on this machine: installs
# what is missing, builds, starts the main job's loopback mail server (127.0.0.1 only), points
# the mail library's settings at it and opens the window. Send a test mail, Save or Cancel; when
# the window closes the script shows what the server received, the sent log and the settings the
# library stored. Everything happens in a fresh folder under /tmp with a home of its own, so your
# own settings are never touched. The window needs a display; without one (no DISPLAY) it opens
# on a virtual X server that nobody sees, so use scripts/grab-setup-window.sh there instead.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

if [ -z "${DISPLAY:-}" ]; then
  echo "Dispatra is a window and needs a display (DISPLAY is not set)." >&2
  echo "Without one, scripts/grab-setup-window.sh draws the window on Xvfb into a picture." >&2
  exit 1
fi

source scripts/demo-home.sh
build_demo_targets Dispatra dispatra_demo_settings

make_demo_home dispatra-demo
source scripts/demo-mail-server.sh
mkdir -p "$demo/received" "$demo/work"

start_demo_mail_server "$demo/received" "$demo/port"
build/bin/dispatra_demo_settings "$demo_port" "$demo/sent.log"

echo
echo "Opening Dispatra in $demo/work ..."
(cd "$demo/work" && "$root/build/bin/Dispatra") || echo "Dispatra ended with status $?"

echo
echo "Mails the server received:"
show_received_mails "$demo/received"
echo
echo "Sent log ($demo/sent.log):"
if [ -f "$demo/sent.log" ]; then sed 's/^/  /' "$demo/sent.log"; else echo "  (none)"; fi
echo
echo "Settings the mail library stored:"
settings="$XDG_CONFIG_HOME/registry/HKEY_CURRENT_USER/SOFTWARE/Ombrisoft/Kestrom"
for value in "$settings"/*; do
  name=$(basename "$value")
  case "$name" in *Password) text="(hidden)" ;; *) text=$(tail -n +2 "$value" | tr -d '\0') ;; esac
  echo "  $name: $text"
done
echo
echo "The demonstration folder stays in $demo"
