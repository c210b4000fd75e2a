"""Every message on a private session bus, as dbus-monitor logs it with its time: the ground truth of
what the program asked of the portal and what the portal passed on to the desktop's backend, in the
order the bus carried them.
"""
import re
import subprocess
import time

HEADER = re.compile(r"^(method call|method return|signal|error) time=([\d.]+) sender=(\S+) -> "
                    r"destination=(\(null destination\)|\S+)(?: serial=(\d+))?(?: reply_serial=(\d+))?"
                    r"(?: path=([^;]*); interface=([^;]*); member=(\S+))?(?: error_name=(\S+))?")
SIMPLE = re.compile(r"^\s*(int32|uint32|int64|uint64|double|boolean|string|object path) (.*)$")


class Message:
    def __init__(self, match):
        (self.kind, stamp, self.sender, self.destination, serial, reply, self.path, self.interface,
         self.member, self.error) = match.groups()
        self.time = float(stamp)
        self.serial = int(serial) if serial else None
        self.reply_serial = int(reply) if reply else None
        self.lines = []

    @property
    def args(self):
        """The top-level simple arguments (numbers, strings, paths) in order; containers are left out."""
        values = []
        depth = 0
        for line in self.lines:
            indent = len(line) - len(line.lstrip())
            if indent > 3 or depth:
                depth += line.count("[") + line.count("(") - line.count("]") - line.count(")")
                continue
            simple = SIMPLE.match(line)
            if simple:
                kind, value = simple.groups()
                values.append(value.strip('"') if kind in ("string", "object path") else
                              (value == "true") if kind == "boolean" else float(value) if kind == "double" else
                              int(value))
            else:
                depth += line.count("[") + line.count("(") - line.count("]") - line.count(")")
        return values

    def text(self):
        return "\n".join(self.lines)

    def __repr__(self):
        return f"<{self.kind} {self.interface}.{self.member} {self.sender}->{self.destination} {self.args}>"


class BusLog:
    """dbus-monitor on the bus until stop(); messages() reads the log as it grows."""

    def __init__(self, bus_address, path, env=None):
        self.path = path
        self.out = open(path, "w")
        self.popen = subprocess.Popen(["dbus-monitor", "--address", bus_address], stdout=self.out,
                                      stderr=subprocess.STDOUT, env=env)
        time.sleep(0.3)  # its match rules are in place

    def messages(self):
        found = []
        with open(self.path, errors="replace") as log:
            for line in log:
                header = HEADER.match(line)
                if header:
                    found.append(Message(header))
                elif found and line.strip():
                    found[-1].lines.append(line.rstrip("\n"))
        return found

    def calls(self, member, interface=None, sender=None):
        return [m for m in self.messages() if m.kind == "method call" and m.member == member and
                (interface is None or m.interface == interface) and (sender is None or m.sender == sender)]

    def stop(self):
        if self.popen.poll() is None:
            self.popen.terminate()
            self.popen.wait(timeout=5)
        self.out.close()
