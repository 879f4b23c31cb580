#!/usr/bin/env bash
# The main job: installs what is missing, builds, and runs Cyclane on a demonstration working
# folder. A mail server on this machine (loopback only) keeps what it receives; Cyclane sends the
# folder's invoice and reminder lists to it through the mail library, waits until every mail is
# dealt with, empties the folder's Temp and makes its pass over the customers. Then the script
# shows what arrived, the sent log and the Temp folder. Everything happens in a fresh folder under
# /tmp with a home of its own, so the user's own settings are never touched.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

source scripts/demo-home.sh
build_demo_targets Cyclane cyclane_demo_prepare

make_demo_home cyclane-demo
source scripts/demo-mail-server.sh
mkdir -p "$demo/received"

start_demo_mail_server "$demo/received" "$demo/port"
port=$demo_port

build/bin/cyclane_demo_prepare "$demo/work" "$port" "$demo/sent.log" docs/cyclane-progress.png
echo
echo "Temp before the run:"
ls -l "$demo/work/Temp"

echo
echo "Running Cyclane in $demo/work ..."
start=$(date +%s%N)
(cd "$demo/work" && "$root/build/bin/Cyclane")
echo "Cyclane ended after $(( ($(date +%s%N) - start) / 1000000 )) ms"

echo
echo "Mails the server received:"
show_received_mails "$demo/received"

echo
echo "Sent log ($demo/sent.log):"
sed 's/^/  /' "$demo/sent.log"

echo
echo "Temp after the run:"
ls -l "$demo/work/Temp"

echo
echo "Window place kept in $XDG_CONFIG_HOME/Cyclane.INI:"
sed 's/^/  /' "$XDG_CONFIG_HOME/Cyclane.INI"
echo
echo "The demonstration folder stays in $demo"
