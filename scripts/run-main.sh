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

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target Cyclane cyclane_demo_prepare

demo=$(mktemp -d /tmp/cyclane-demo-XXXXXX)
server_pid=""
stop_server() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
}
trap stop_server EXIT

export HOME="$demo/home" XDG_CONFIG_HOME="$demo/home/.config" XDG_RUNTIME_DIR="$demo/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$demo/received"
mkdir -m 700 "$XDG_RUNTIME_DIR"
[ -n "${DISPLAY:-}" ] || export QT_QPA_PLATFORM=offscreen

/usr/bin/python3 tests/peers/smtp_server.py --dir "$demo/received" --ready-file "$demo/port" &
server_pid=$!
for _ in $(seq 100); do
  [ -s "$demo/port" ] && break
  sleep 0.1
done
[ -s "$demo/port" ] || { echo "the mail server did not start" >&2; exit 1; }
port=$(cat "$demo/port")
echo "Mail server listening on 127.0.0.1:$port"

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
/usr/bin/python3 - "$demo/received" <<'EOF'
import email, email.policy, json, pathlib, sys
for envelope in sorted(pathlib.Path(sys.argv[1]).glob("*.json")):
    info = json.loads(envelope.read_text())
    message = email.message_from_bytes(envelope.with_suffix(".eml").read_bytes(), policy=email.policy.default)
    parts = [part.get_content_type() + (" " + part.get_filename() if part.get_filename() else "")
             for part in message.walk() if not part.is_multipart()]
    print(f"  {envelope.stem}: to {', '.join(info['rcpt_tos'])}: \"{message['subject']}\"")
    print(f"        from {info['mail_from']}; parts: {'; '.join(parts)}")
EOF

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
