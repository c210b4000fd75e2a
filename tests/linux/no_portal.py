#!/usr/bin/python3
"""The real Tavrel program on a Wayland session whose desktop offers its clicks no way through: Weston 10
from Debian 12, headless, which has neither a desktop portal backend (the session bus can start the
portal frontend; it finds no backend) nor the wlroots virtual pointer. The clicks then go the X11 way and
reach XWayland windows only, and the program must say so on stderr: its first line names the X11 way,
and one more line says why and what the clicks reach. Started for each test on a private session bus
(tests/linux/desktops/weston.py) and ended by process id. Runs under the system's Python. Usage:
    no_portal.py --tavrel T [TEST...]
"""
import argparse
import os
import sys
import time

import desktops
import xsession
from xsession import check, wait_for

ARGS = None
FIGURES = []
X11_WAY = "tavrel: the clicks go the X11 way and reach XWayland windows only: "


def test_noPortalNoVirtualPointer_theProgramSaysTheClicksGoTheX11Way(workdir):
    """The program's first line names the way its clicks really go (X11), and one more line says why and
    that only XWayland windows get them. (The clicks themselves are not followed here: Weston's headless
    seat has no input device, and XWayland there takes no XTest motion or keys; the X11 way's clicks are
    followed on the other desktops.)"""
    with desktops.Weston(os.path.join(workdir, "weston")) as desktop:
        os.environ["DISPLAY"] = desktop.env["DISPLAY"]
        os.environ.pop("XAUTHORITY", None)
        output = os.path.join(workdir, "tavrel.out")
        tavrel = xsession.Tavrel(ARGS.tavrel, env=desktop.program_env(), output=output, start_timeout=30)
        try:
            def said():
                with open(output) as out:
                    return out.read()

            wait_for(lambda: "desktop services:" in said(), 20, "the program's choice of desktop services")
            time.sleep(3.0)  # what it says once the desktop's services have answered (or not)
            lines = said().strip().splitlines()
            FIGURES.append(f"weston: the program said {lines}")
            check(lines and lines[0].startswith("tavrel: desktop services: X11"),
                  f"the first line does not name the X11 way: {lines[:1]}")
            check(any(line.startswith(X11_WAY) for line in lines[1:]),
                  f"no line says that the clicks go the X11 way: {lines}")
        finally:
            tavrel.stop()


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--tavrel", required=True)
    parser.add_argument("tests", nargs="*", help="run only the tests whose names contain one of these")
    ARGS = parser.parse_args()
    return xsession.run_tests(xsession.tests_of(globals()), FIGURES, "tavrel-weston-", ARGS.tests,
                              needs_window_manager=False)


if __name__ == "__main__":
    sys.exit(main())
