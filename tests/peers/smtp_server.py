#!/usr/bin/python3
"""Loopback SMTP server for the tests (aiosmtpd; run it with Debian's /usr/bin/python3).

Listens on 127.0.0.1 on a port the system picks (or --port) and writes that port into --ready-file
once it accepts connections (loopback_peer.py). Every message it accepts is saved in --dir (made
when missing) as NNNN.eml (the bytes as received, dot-stuffing removed) and then NNNN.json with the
envelope:
    {"mail_from": "...", "rcpt_tos": ["...", ...], "auth_user": "..." or null, "tls": true/false}
so a reader that sees the .json file can rely on the .eml being complete.

Modes: plain; starttls (STARTTLS required before MAIL); tls (TLS from the first byte).
--auth USER:PASSWORD requires AUTH (PLAIN or LOGIN) with those credentials;
--reject-auth refuses every AUTH with "535 5.7.8 Authentication credentials invalid";
--drop-in-data drops the connection once the message data has arrived, without a reply;
--refuse-unqualified refuses every RCPT address without "@" with "550 5.1.3 Unqualified address"
and writes it as a line into "refused.txt" in --dir;
--silent-after mail|data stays silent, the connection open, after MAIL or after the message data.
Stop it with SIGTERM.
"""

import argparse
import asyncio
import json
import logging
import os
import ssl
import sys
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

from loopback_peer import announce_port


def write_atomically(path, data):
    temporary = path + ".tmp"
    with open(temporary, "wb") as f:
        f.write(data)
    os.replace(temporary, path)


class Handler:
    def __init__(self, folder, drop_in_data, refuse_unqualified, silent_after):
        self.folder = folder
        self.drop_in_data = drop_in_data
        self.refuse_unqualified = refuse_unqualified
        self.silent_after = silent_after
        self.count = 0

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        if self.silent_after == "mail":
            await asyncio.sleep(3600)
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.refuse_unqualified and "@" not in address:
            with open(os.path.join(self.folder, "refused.txt"), "a") as f:
                f.write(address + "\n")
            return "550 5.1.3 Unqualified address"
        envelope.rcpt_tos.append(address)
        envelope.rcpt_options.extend(rcpt_options)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.silent_after == "data":
            await asyncio.sleep(3600)
        if self.drop_in_data:
            server.transport.abort()
            return "421 4.3.0 never sent"
        self.count += 1
        stem = os.path.join(self.folder, "%04d" % self.count)
        write_atomically(stem + ".eml", envelope.original_content)
        auth_user = None
        if session.auth_data is not None and isinstance(session.auth_data, LoginPassword):
            auth_user = session.auth_data.login.decode("utf-8", "replace")
        summary = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": list(envelope.rcpt_tos),
            "auth_user": auth_user,
            # STARTTLS sets session.ssl; a connection that began with TLS shows it on its transport.
            "tls": (session.ssl is not None
                    or server.transport.get_extra_info("ssl_object") is not None),
        }
        write_atomically(stem + ".json", json.dumps(summary).encode("utf-8"))
        return "250 2.0.0 Message accepted"


def make_authenticator(user, password, reject):
    def authenticate(server, session, envelope, mechanism, auth_data):
        accepted = (not reject and isinstance(auth_data, LoginPassword)
                    and auth_data.login == user.encode("utf-8")
                    and auth_data.password == password.encode("utf-8"))
        # handled=False lets the server send the 535 reply itself.
        return AuthResult(success=accepted, handled=False,
                          auth_data=auth_data if accepted else None)
    return authenticate


async def serve(args):
    context = None
    if args.mode in ("starttls", "tls"):
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)
    handler = Handler(args.dir, args.drop_in_data, args.refuse_unqualified, args.silent_after)
    options = {"hostname": "localhost", "ident": "test SMTP server"}
    if args.auth is not None or args.reject_auth:
        user, _, password = (args.auth or ":").partition(":")
        options["authenticator"] = make_authenticator(user, password, args.reject_auth)
        options["auth_required"] = True
        options["auth_require_tls"] = args.mode == "starttls"
    if args.mode == "starttls":
        options["tls_context"] = context
        options["require_starttls"] = True
    loop = asyncio.get_running_loop()
    server = await loop.create_server(
        lambda: SMTP(handler, loop=loop, **options), host="127.0.0.1", port=args.port,
        ssl=context if args.mode == "tls" else None)
    announce_port(args.ready_file, server.sockets[0].getsockname()[1])
    async with server:
        await server.serve_forever()


def main():
    # Plain-text AUTH on loopback is what the tests want; keep stderr for real problems.
    warnings.simplefilter("ignore")
    logging.getLogger("mail.log").setLevel(logging.ERROR)
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dir", required=True)
    parser.add_argument("--ready-file", required=True)
    parser.add_argument("--mode", choices=("plain", "starttls", "tls"), default="plain")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--auth")
    parser.add_argument("--reject-auth", action="store_true")
    parser.add_argument("--drop-in-data", action="store_true")
    parser.add_argument("--refuse-unqualified", action="store_true")
    parser.add_argument("--silent-after", choices=("mail", "data"))
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()
    os.makedirs(args.dir, exist_ok=True)
    if args.mode != "plain" and not (args.cert and args.key):
        parser.error("--cert and --key are needed for TLS")
    asyncio.run(serve(args))
    return 0


if __name__ == "__main__":
    sys.exit(main())
