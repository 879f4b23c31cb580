"""The folders of the mail library depend one way only: each may include the folders listed for
it here and nothing else of mail/ (the library's own top-level headers are open to all). A folder
that is not listed fails the check until it is given its place.

Usage: folder_dependencies.py <mail folder>"""
import pathlib
import re
import sys

ALLOWED = {
    "state": set(),
    "text": set(),
    "send": {"state", "text"},
    "lists": {"send", "state", "text"},
    "settings": {"state", "text"},
    "mailbox": {"state", "text"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"mail/([a-z_]+)/', re.MULTILINE)


def main() -> int:
    root = pathlib.Path(sys.argv[1])
    faults = []
    for folder in sorted(p for p in root.iterdir() if p.is_dir()):
        if folder.name not in ALLOWED:
            faults.append(f"mail/{folder.name}/ has no place in {__file__}")
            continue
        for source in sorted(folder.rglob("*")):
            if source.suffix not in (".h", ".cpp"):
                continue
            for used in INCLUDE.findall(source.read_text(errors="replace")):
                if used != folder.name and used not in ALLOWED[folder.name]:
                    faults.append(f"{source.relative_to(root.parent)} includes mail/{used}/")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
