"""The tally the scripted tests keep: one line per check, passed or FAILED with its detail."""
import sys


class Results:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, ok, what, detail=""):
        if ok:
            self.passed += 1
            print("ok     " + what)
        else:
            self.failed += 1
            print("FAILED " + what + (": " + str(detail) if detail != "" else ""))
        sys.stdout.flush()
        return ok
