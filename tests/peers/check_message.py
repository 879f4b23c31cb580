#!/usr/bin/python3
"""Prints what Python's email package makes of a message file, as one flat JSON object.

Usage: check_message.py FILE

Keys (all values are strings):
  structure                 the MIME tree, e.g. multipart/mixed(text/plain,application/pdf)
  defects                   the parser's complaints about headers and parts, "," separated
  header:<name>             decoded value of every header of that (lower-case) name, "\\n" joined
  raw:<name>                the same headers as written, unfolded
  part:<path>:<key>         for each part; the root is "0", its children "0.1", "0.2", ...
                            keys: type, charset, cte, content_id, filename, disposition,
                            size and sha256 of the decoded payload, text (decoded, text parts)
"""

import email
import hashlib
import json
import sys
from email import policy


def structure(part):
    if part.is_multipart():
        return "%s(%s)" % (part.get_content_type(),
                           ",".join(structure(p) for p in part.get_payload()))
    return part.get_content_type()


def describe(part, path, out, defects):
    prefix = "part:%s:" % path
    out[prefix + "type"] = part.get_content_type()
    out[prefix + "charset"] = part.get_content_charset() or ""
    out[prefix + "cte"] = str(part.get("Content-Transfer-Encoding", ""))
    out[prefix + "content_id"] = str(part.get("Content-ID", ""))
    out[prefix + "filename"] = part.get_filename() or ""
    out[prefix + "disposition"] = part.get_content_disposition() or ""
    defects.extend(type(d).__name__ for d in part.defects)
    for _, value in part.items():
        defects.extend(type(d).__name__ for d in getattr(value, "defects", ()))
    if part.is_multipart():
        for index, child in enumerate(part.get_payload(), start=1):
            describe(child, "%s.%d" % (path, index), out, defects)
        return
    payload = part.get_payload(decode=True) or b""
    out[prefix + "size"] = str(len(payload))
    out[prefix + "sha256"] = hashlib.sha256(payload).hexdigest()
    if part.get_content_maintype() == "text":
        out[prefix + "text"] = part.get_content()


def main():
    with open(sys.argv[1], "rb") as f:
        raw = f.read()
    message = email.message_from_bytes(raw, policy=policy.default)
    raw_headers = email.message_from_bytes(raw, policy=policy.compat32)
    out = {"structure": structure(message)}
    for name, value in message.items():
        key = "header:" + name.lower()
        out[key] = out[key] + "\n" + str(value) if key in out else str(value)
    for name, value in raw_headers.items():
        key = "raw:" + name.lower()
        unfolded = str(value).replace("\r\n", "").replace("\n", "")
        out[key] = out[key] + "\n" + unfolded if key in out else unfolded
    defects = []
    describe(message, "0", out, defects)
    out["defects"] = ",".join(defects)
    json.dump(out, sys.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main())
