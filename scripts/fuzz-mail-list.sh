#!/usr/bin/env bash
# Fuzzes the mail-list reader with clang for a bounded time (seconds, default 30).
# Usage: scripts/fuzz-mail-list.sh [seconds] [build folder]
exec bash "$(dirname "$0")/fuzz.sh" mail_lists "$@"
