#!/usr/bin/env bash
# Runs a command on a private X server (Xvfb, 1280x1024, 24 bits) with Qt's X platform:
#   bash scripts/on-xvfb.sh <command> [<arguments>...]
# The server takes a free display number and ends with the command; its exit status is the
# command's.
set -euo pipefail
export QT_QPA_PLATFORM=xcb
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$@"
