#!/usr/bin/python3
"""Loopback SMTP server with replies no real server gives (run it with Debian's /usr/bin/python3).

For what aiosmtpd cannot be made to do: a final reply that trickles in, an AUTH LOGIN that never
ends, a connection closed at a chosen step. Listens on 127.0.0.1 on a port the system picks,
writes the port into --ready-file, and serves one connection after the other. Every line it
receives (the message data excepted) is appended to --log as it arrives, AUTH lines as "AUTH ..."
and the lines that answer a 334 challenge as "(challenge answer)".

Otherwise it behaves: 220 greeting; EHLO 250 with AUTH LOGIN PLAIN offered; MAIL, RCPT 250;
DATA 354, then the message up to "." and 250; QUIT 221; AUTH 235.
  --close-at STEP       closes the connection instead of answering STEP: greeting, EHLO, MAIL,
                        RCPT, DATA or END (the end of the message data)
  --trickle-at STEP     sends the reply to STEP one byte every half second (MAIL or END)
  --endless-auth        answers AUTH, and every line after it, with a 334 challenge
Stop it with SIGTERM; it also ends when its parent does.
"""

import argparse
import socket
import sys
import time

from loopback_peer import announce_port

REPLIES = {
    "EHLO": b"250-scripted\r\n250-AUTH LOGIN PLAIN\r\n250 OK\r\n",
    "HELO": b"250 scripted\r\n",
    "MAIL": b"250 2.1.0 OK\r\n",
    "RCPT": b"250 2.1.5 OK\r\n",
    "DATA": b"354 End data with <CR><LF>.<CR><LF>\r\n",
    "END": b"250 2.0.0 Message accepted\r\n",
    "QUIT": b"221 2.0.0 Bye\r\n",
    "AUTH": b"235 2.7.0 Authentication successful\r\n",
    "RSET": b"250 OK\r\n",
    "NOOP": b"250 OK\r\n",
}


class Session:
    def __init__(self, connection, args):
        self.connection = connection
        self.args = args
        self.reader = connection.makefile("rb")

    def log(self, line):
        with open(self.args.log, "a") as f:
            f.write(line + "\n")

    def reply(self, step, text):
        """False when the connection is to end here."""
        if self.args.close_at == step:
            self.connection.shutdown(socket.SHUT_RDWR)
            return False
        if self.args.trickle_at == step:
            for byte in text:
                self.connection.sendall(bytes([byte]))
                time.sleep(0.5)
        else:
            self.connection.sendall(text)
        return True

    def run(self):
        if not self.reply("greeting", b"220 scripted ESMTP\r\n"):
            return
        challenged = False
        while True:
            line = self.reader.readline()
            if not line:
                return
            text = line.decode("latin-1").rstrip("\r\n")
            verb = text.split(" ", 1)[0].upper()
            if challenged:
                self.log("(challenge answer)")
                self.connection.sendall(b"334 UGFzc3dvcmQ6\r\n")
                continue
            self.log("AUTH " + text.split(" ")[1] if verb == "AUTH" and " " in text else text)
            if verb == "AUTH" and self.args.endless_auth:
                challenged = True
                self.connection.sendall(b"334 VXNlcm5hbWU6\r\n")
                continue
            if not self.reply(verb, REPLIES.get(verb, b"502 5.5.2 Command not recognised\r\n")):
                return
            if verb == "QUIT":
                return
            if verb == "DATA":
                while True:
                    data = self.reader.readline()
                    if not data:
                        return
                    if data in (b".\r\n", b".\n"):
                        break
                self.log("(end of data)")
                if not self.reply("END", REPLIES["END"]):
                    return


def serve(listener, args):
    while True:
        connection, _ = listener.accept()
        try:
            Session(connection, args).run()
        except OSError:
            pass
        finally:
            connection.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--ready-file", required=True)
    parser.add_argument("--log", required=True)
    steps = ("greeting", "EHLO", "MAIL", "RCPT", "DATA", "END")
    parser.add_argument("--close-at", choices=steps)
    parser.add_argument("--trickle-at", choices=steps)
    parser.add_argument("--endless-auth", action="store_true")
    args = parser.parse_args()
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    announce_port(args.ready_file, listener.getsockname()[1])
    serve(listener, args)
    return 0


if __name__ == "__main__":
    sys.exit(main())
