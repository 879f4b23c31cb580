#!/usr/bin/python3
"""Loopback HTTP server whose pictures never arrive well (run it with Debian's /usr/bin/python3).

Listens on 127.0.0.1 on a port the system picks and writes that port into --ready-file once it
accepts connections. Every GET is answered "200 OK" with Content-Type image/png, then:
  drip   Content-Length 100000, one byte every half second: slow, but never slow enough for a
         low-speed limit of one byte a second;
  flood  no Content-Length, 64 KiB blocks without end until the client goes away;
  huge   Content-Length of 4 GiB declared, then blocks as in flood.
Stop it with SIGTERM; it also ends when its parent does.
"""

import argparse
import http.server
import sys
import time

from loopback_peer import announce_port


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    mode = "drip"

    def log_message(self, format, *args):
        pass

    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Type", "image/png")
        if self.mode == "drip":
            self.send_header("Content-Length", "100000")
        elif self.mode == "huge":
            self.send_header("Content-Length", str(4 << 30))
        self.end_headers()
        block = b"\x89" * 65536
        try:
            while True:
                if self.mode == "drip":
                    self.wfile.write(b"\x89")
                    self.wfile.flush()
                    time.sleep(0.5)
                else:
                    self.wfile.write(block)
        except OSError:
            pass  # the client went away


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--mode", choices=("drip", "flood", "huge"), required=True)
    parser.add_argument("--ready-file", required=True)
    args = parser.parse_args()
    Handler.mode = args.mode
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    announce_port(args.ready_file, server.server_address[1])
    server.serve_forever()
    return 0


if __name__ == "__main__":
    sys.exit(main())
