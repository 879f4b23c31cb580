#!/usr/bin/python3
"""Prints what a screen reader finds of one application on the accessibility bus (AT-SPI).

    atspi_tree.py --pid <process id> [--window <caption>]... [--timeout <seconds>]

Waits (at most --timeout seconds) until the application of that process is on the bus with a
top-level window of each caption given, then prints its tree, one object a line, tab-separated:

    <depth> <role> <name> <states, comma-separated> <names of the objects labelling it, "|"-separated>

Depth 0 is the application, 1 its top-level windows. Tabs and line ends in a name are written as
"\\t" and "\\n". Exit status 0; 2 when the application or a window did not come in time; 3 when
the AT-SPI client library is missing.
"""

import argparse
import sys
import time

try:
    import gi

    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi
except (ImportError, ValueError) as error:
    print(f"the AT-SPI client library is missing: {error}", file=sys.stderr)
    sys.exit(3)


def flat(text):
    return (text or "").replace("\t", "\\t").replace("\n", "\\n")


def application_of(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except gi.repository.GLib.Error:
            continue
    return None


def window_names(app):
    names = set()
    for i in range(app.get_child_count()):
        child = app.get_child_at_index(i)
        if child is not None:
            names.add(child.get_name())
    return names


def labelled_by(node):
    names = []
    for relation in node.get_relation_set() or []:
        if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
            for i in range(relation.get_n_targets()):
                target = relation.get_target(i)
                if target is not None:
                    names.append(flat(target.get_name()))
    return "|".join(names)


def walk(node, depth, out):
    states = [Atspi.StateType(s).value_nick for s in node.get_state_set().get_states()]
    out.append(
        "\t".join(
            [str(depth), node.get_role_name(), flat(node.get_name()), ",".join(sorted(states)),
             labelled_by(node)]))
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            walk(child, depth + 1, out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pid", type=int, required=True)
    parser.add_argument("--window", action="append", default=[])
    parser.add_argument("--timeout", type=float, default=20)
    args = parser.parse_args()
    # Each call to the application waits at most 3 s (5 s while it starts).
    Atspi.set_timeout(3000, 5000)
    deadline = time.monotonic() + args.timeout
    while True:
        app = application_of(args.pid)
        missing = set(args.window) - (window_names(app) if app is not None else set())
        if app is not None and not missing:
            break
        if time.monotonic() >= deadline:
            what = "the application" if app is None else "the windows " + ", ".join(sorted(missing))
            print(f"{what} did not come on the accessibility bus within {args.timeout} s",
                  file=sys.stderr)
            sys.exit(2)
        time.sleep(0.1)
    out = []
    walk(app, 0, out)
    print("\n".join(out))


if __name__ == "__main__":
    main()
