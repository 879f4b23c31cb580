# Sourced by the demonstration scripts: a mail server on this machine (127.0.0.1 only) that keeps
# every message it receives, and a look at what it received.
#
#   source scripts/demo-mail-server.sh
#   start_demo_mail_server <folder for received mail> <file for the port>   # sets demo_port
#   show_received_mails <folder for received mail>
# The server is stopped when the script exits.

demo_server_pid=""
stop_demo_mail_server() {
  if [ -n "$demo_server_pid" ]; then
    kill "$demo_server_pid" 2>/dev/null || true
    wait "$demo_server_pid" 2>/dev/null || true
  fi
}

start_demo_mail_server() {
  local received=$1 port_file=$2
  trap stop_demo_mail_server EXIT
  /usr/bin/python3 tests/peers/smtp_server.py --dir "$received" --ready-file "$port_file" &
  demo_server_pid=$!
  for _ in $(seq 100); do
    [ -s "$port_file" ] && break
    sleep 0.1
  done
  [ -s "$port_file" ] || { echo "the mail server did not start" >&2; exit 1; }
  demo_port=$(cat "$port_file")
  echo "Mail server listening on 127.0.0.1:$demo_port"
}

show_received_mails() {
  /usr/bin/python3 - "$1" <<'PYTHON'
import email, email.policy, json, pathlib, sys
for envelope in sorted(pathlib.Path(sys.argv[1]).glob("*.json")):
    info = json.loads(envelope.read_text())
    message = email.message_from_bytes(envelope.with_suffix(".eml").read_bytes(), policy=email.policy.default)
    parts = [part.get_content_type() + (" " + part.get_filename() if part.get_filename() else "")
             for part in message.walk() if not part.is_multipart()]
    print(f"  {envelope.stem}: to {', '.join(info['rcpt_tos'])}: \"{message['subject']}\"")
    print(f"        from {info['mail_from']}; parts: {'; '.join(parts)}")
PYTHON
}
