#!/usr/bin/python3
"""Answers a desktop portal's question as a person would, through the accessibility bus of the desktop in
the environment (AT-SPI, Debian's python3-pyatspi): waits for the question's window, ticks its boxes and
presses its button. Each desktop words and builds its questions its own way (QUESTIONS).

GNOME 48's check boxes take no AT-SPI action (nor the focus from it): a person's keys tick them, here
Tab and Space at the compositor (Mutter's remote-desktop API on the same session bus).

Run as a program of its own for each answer, so that each reads the desktop afresh. Usage:
    portal_dialog.py QUESTION share|cancel [--timeout SECONDS]
Exits 0 once the answer is given, 1 when no question came in time.
"""
import argparse
import sys
import time

import pyatspi

# Each question: the application showing it, its window's title, the boxes "share" ticks, its buttons'
# role and names, and whether a box is ticked with the keyboard.
QUESTIONS = {
    # GNOME 43: the remote-desktop question, asked at every start.
    "gnome43": dict(app=("xdg-desktop-portal-gnome",), title="Remote desktop", boxes=("Allow remote interaction",),
                    role="push button", share="Share", cancel="Cancel", keys=False),
    # GNOME 48: the remote-desktop question, asked once when the selection is remembered.
    "gnome48": dict(app=("xdg-desktop-portal-gnome",), title="Remote Desktop",
                    boxes=("Remember This Selection", "Allow Remote Interaction"), role="button", share="Share",
                    cancel="Cancel", keys=True),
    # GNOME 48: the global shortcuts question after BindShortcuts, the control center's provider's own.
    "gnome48-shortcuts": dict(app=("gnome-control-center-global-shortcuts-provider",
                                   "gnome-control-center-global-shortcuts", "xdg-desktop-portal-gnome"), title="Add Keyboard Shortcuts", boxes=(),
                              role="button", share="Add", cancel="Cancel", keys=True),
    # KDE Plasma 5.27: the remote-control question, asked at every start of a program the portal knows by
    # an app id (its launch unit's), none of one it knows by none.
    "plasma5": dict(app=("xdg-desktop-portal-kde",), title="Remote control requested", boxes=(), role="push button",
                    share="Share", cancel="Cancel", keys=False),
    # KDE Plasma 6: the remote-control question, asked once when restoring is allowed.
    "plasma6": dict(app=("xdg-desktop-portal-kde",), title="Remote control requested",
                    boxes=("Allow restoring on future sessions",), role="button", share="Share", cancel="Cancel",
                    keys=False),
}
KEY_SPACE, KEY_TAB = 57, 15  # evdev


def find(node, predicate, depth=0):
    if node is None or depth > 24:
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


def find_all(node, predicate, depth=0):
    """Every node below that the predicate takes, outermost first."""
    if node is None or depth > 24:
        return []
    try:
        found = [node] if predicate(node) else []
        for child in node:
            found += find_all(child, predicate, depth + 1)
        return found
    except Exception:  # a window that went while it was read
        return []


def question(wanted):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name in wanted["app"]:
            frame = find(app, lambda n: n.getRoleName() in ("frame", "dialog", "window") and
                         wanted["title"] in (n.name or "") and n.getState().contains(pyatspi.STATE_VISIBLE))
            if frame is not None:
                return frame
    return None


def press(node):
    node.queryAction().doAction(0)


def button(frame, wanted, name):
    return find(frame, lambda n: n.getRoleName() in (wanted["role"], "push button", "button") and
                name in (n.name or ""))


def tick_with_keys(boxes):
    """Tab at the compositor until the box (or the row that holds it) has the keyboard focus, then Space,
    as a person's keys do."""
    import os

    import compositor_input  # python3-dbus, only where a box needs keys

    hands = compositor_input.MutterInput(os.environ["DBUS_SESSION_BUS_ADDRESS"])
    try:
        for _ in range(12):
            if any(box.getState().contains(pyatspi.STATE_FOCUSED) for box in boxes):
                hands.tap(KEY_SPACE, 60)
                time.sleep(0.3)
                return
            hands.tap(KEY_TAB, 60)
            time.sleep(0.2)
        print("note: the box never took the focus")
    finally:
        hands.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("question", choices=sorted(QUESTIONS))
    parser.add_argument("answer", choices=("share", "cancel"))
    parser.add_argument("--timeout", type=float, default=20)
    args = parser.parse_args()
    wanted = QUESTIONS[args.question]
    deadline = time.monotonic() + args.timeout
    frame = None
    while frame is None and time.monotonic() < deadline:
        frame = question(wanted)
        if frame is None:
            time.sleep(0.2)
    if frame is None:
        print(f"no question '{wanted['title']}' came")
        return 1
    if args.answer == "share":
        for name in wanted["boxes"]:
            # GTK 4 shows a row of a list as a check box holding the real one: the innermost is the box.
            boxes = find_all(frame, lambda n, name=name: n.getRoleName() == "check box" and name in (n.name or ""))
            box = boxes[-1] if boxes else None
            if box is None:
                print(f"note: no box '{name}'")
                continue
            if box.getState().contains(pyatspi.STATE_CHECKED):
                continue
            if wanted["keys"]:
                tick_with_keys(boxes)
            else:
                press(box)
            if not box.getState().contains(pyatspi.STATE_CHECKED):
                print(f"note: the box '{name}' did not tick")
        share = button(frame, wanted, wanted["share"])
        end = time.monotonic() + 5
        while not share.getState().contains(pyatspi.STATE_SENSITIVE) and time.monotonic() < end:
            time.sleep(0.05)
        press(share)
    else:
        press(button(frame, wanted, wanted["cancel"]))
    print(f"answered {args.answer}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
