#!/usr/bin/env bash
# The window layer's rooms include only downward: model/ includes neither thread/ nor qt/, thread/
# does not include qt/, and no shipped code includes the automation interface. Prints each
# include that breaks this and fails.
set -u
root=${1:?source folder}
cd "$root" || exit 2
status=0
report() { [ -n "$1" ] && { echo "$2:"; echo "$1"; status=1; }; }
report "$(grep -rn '#include "framework/window/\(thread\|qt\)/' framework/window/model)" "model/ includes a room above it"
report "$(grep -rn '#include "framework/window/qt/' framework/window/thread)" "thread/ includes qt/"
report "$(grep -rln '#include "framework/automation/' --include='*.h' --include='*.cpp' \
    platform messaging tables framework dictionary mail brastel startup taskrunner setup import |
    grep -v '^framework/automation/\|/demo/')" "shipped code includes the automation interface"
exit $status
