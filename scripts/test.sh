#!/usr/bin/env bash
# Installs what is missing, checks the code style, builds and runs every test: a normal build
# (its window tests also on Xvfb), then a build with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The code style first: it takes seconds and names the files to put right.
bash scripts/check-format.sh
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
bash scripts/build.sh build
(cd build && ctest --output-on-failure -j"$jobs" --timeout 300)
# The GUI tests (label "gui") once more on a real X server, where focus, activation and message
# boxes behave as on a desktop. One at a time: the keyboard focus belongs to the whole display.
bash scripts/on-xvfb.sh bash -c 'cd build && ctest --output-on-failure --timeout 300 -L gui'
# Leak checking is on; tests/lsan.supp names the system libraries whose process-long state
# cannot be freed by us.
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp \
  UBSAN_OPTIONS=print_stacktrace=1 bash -c '
  bash scripts/build.sh build-asan -DSANITIZE=address
  cd build-asan && ctest --output-on-failure -j'"$jobs"' --timeout 600'
# The queue's concurrency tests once more under ThreadSanitizer.
bash scripts/build.sh build-tsan -DSANITIZE=thread --target test_mail_library_entry test_mail_send_queue
# tests/tsan.supp names OpenSSL's own exit-time freeing of its locks, which a send worker still
# starting its transfer when a test program ends can meet.
(cd build-tsan && TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/../tests/tsan.supp" ctest --output-on-failure --timeout 300 -R '^(SharedState|SendQueue)[.]')
