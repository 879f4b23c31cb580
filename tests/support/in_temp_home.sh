#!/usr/bin/env bash
# Runs a test program with a private, empty home that is removed afterwards, so that a program
# linked to the mail library never loads or stores the settings of the user running the tests.
set -u
home=$(mktemp -d /tmp/test-home-XXXXXX)
trap 'rm -rf "$home"' EXIT
HOME=$home XDG_CONFIG_HOME=$home/.config "$@"
