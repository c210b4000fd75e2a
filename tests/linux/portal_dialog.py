#!/usr/bin/python3
"""Answers GNOME's remote-desktop question as a person would: waits for xdg-desktop-portal-gnome's
"Remote desktop" window, ticks "Allow remote interaction" and presses "Share" (or presses "Cancel"),
through the accessibility bus of the desktop in the environment (AT-SPI, Debian's python3-pyatspi).

Run as a program of its own for each answer, so that each reads the desktop afresh. Usage:
    gnome_dialog.py share|cancel [--timeout SECONDS]
Exits 0 once the answer is given, 1 when no question came in time.
"""
import argparse
import sys
import time

import pyatspi

APP = "xdg-desktop-portal-gnome"


def find(node, predicate, depth=0):
    if node is None or depth > 14:
        return None
    try:
        if predicate(node):
            return node
        for child in node:
            found = find(child, predicate, depth + 1)
            if found is not None:
                return found
    except Exception:  # a window that went while it was read
        return None
    return None


def question():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == APP:
            frame = find(app, lambda n: n.getRoleName() == "frame" and n.name == "Remote desktop" and
                         n.getState().contains(pyatspi.STATE_VISIBLE))
            if frame is not None:
                return frame
    return None


def press(node):
    node.queryAction().doAction(0)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("answer", choices=("share", "cancel"))
    parser.add_argument("--timeout", type=float, default=20)
    args = parser.parse_args()
    deadline = time.monotonic() + args.timeout
    frame = None
    while frame is None and time.monotonic() < deadline:
        frame = question()
        if frame is None:
            time.sleep(0.2)
    if frame is None:
        print("no remote-desktop question came")
        return 1
    if args.answer == "share":
        box = find(frame, lambda n: n.getRoleName() == "check box" and n.name == "Allow remote interaction")
        if box is not None and not box.getState().contains(pyatspi.STATE_CHECKED):
            press(box)
        share = find(frame, lambda n: n.getRoleName() == "push button" and "Share" in n.name)
        end = time.monotonic() + 5
        while not share.getState().contains(pyatspi.STATE_SENSITIVE) and time.monotonic() < end:
            time.sleep(0.05)
        press(share)
    else:
        press(find(frame, lambda n: n.getRoleName() == "push button" and "Cancel" in n.name))
    print(f"answered {args.answer}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
