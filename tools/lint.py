#!/usr/bin/env python3
"""make lint: every C++ source of the repository against .clang-format, then clang-tidy's checks
(.clang-tidy) over every source the Linux build compiles, as build/linux/compile_commands.json compiles
it. Quiet when clean; otherwise each finding once, and exit status 1.

A unit found clean is not checked again while nothing it reads has changed: its own text, the project's
headers it includes, the other headers' sizes and times (as the build's dependency file lists them), its
compile command, .clang-tidy and clang-tidy's version. A fresh build directory checks everything.

Usage: lint.py [JOBS]"""

import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
BUILD = os.path.join(ROOT, "build", "linux")
STAMPS = os.path.join(ROOT, "build", "lint", "clean")

# Files left out of the checks, each with its reason (none today).
EXCLUDED = {}

FINDING = re.compile(r"^(/[^:\n]+):(\d+):(\d+): (warning|error): .*$", re.MULTILINE)


def tracked_sources():
    listed = subprocess.run(["git", "ls-files", "*.cpp", "*.h"], cwd=ROOT, check=True, capture_output=True,
                            text=True).stdout.split()
    return [path for path in listed if path not in EXCLUDED]


def check_format(sources):
    result = subprocess.run(["clang-format", "--dry-run", "-Werror"] + sources, cwd=ROOT, capture_output=True,
                            text=True)
    if result.returncode != 0:
        sys.stderr.write(result.stderr)
        print("lint: clang-format: the files above differ from .clang-format (clang-format -i fixes them)",
              file=sys.stderr)
        return False
    return True


def dependencies(entry):
    """The files the unit read when it was last built, from the compiler's dependency file."""
    arguments = shlex.split(entry["command"])
    if "-o" not in arguments:
        return None
    depfile = os.path.join(entry["directory"], arguments[arguments.index("-o") + 1] + ".d")
    try:
        with open(depfile) as f:
            text = f.read().replace("\\\n", " ")
    except OSError:
        return None
    return sorted(set(text.split(":", 1)[1].split())) if ":" in text else None


def unit_key(entry, common):
    files = dependencies(entry)
    if files is None:
        return None
    digest = hashlib.sha256(common)
    digest.update(entry["command"].encode())
    for path in files:
        digest.update(path.encode())
        try:
            if path.startswith(ROOT + os.sep):
                with open(path, "rb") as f:
                    digest.update(f.read())
            else:
                info = os.stat(path)
                digest.update(b"%d %d" % (info.st_size, info.st_mtime_ns))
        except OSError:
            return None
    return digest.hexdigest()


def stamp_path(unit):
    return os.path.join(STAMPS, hashlib.sha256(unit.encode()).hexdigest())


def run_tidy(unit):
    result = subprocess.run(["clang-tidy", "-p", BUILD, "--quiet", unit], cwd=ROOT, capture_output=True, text=True)
    return result.returncode, result.stdout + result.stderr


def excluded(path):
    return path.startswith(ROOT + os.sep) and os.path.relpath(path, ROOT) in EXCLUDED


def main():
    jobs = int(sys.argv[1]) if len(sys.argv) > 1 else 2
    for tool in ("clang-format", "clang-tidy"):
        if subprocess.run(["sh", "-c", "command -v " + tool], capture_output=True).returncode != 0:
            print("lint: %s is missing (tools/install-deps.sh lint)" % tool, file=sys.stderr)
            return 2
    if not os.path.exists(os.path.join(BUILD, "compile_commands.json")):
        print("lint: build/linux/compile_commands.json is missing (make build)", file=sys.stderr)
        return 2
    sources = tracked_sources()
    print("lint: the format of %d files" % len(sources))
    if not check_format(sources):
        return 1

    with open(os.path.join(BUILD, "compile_commands.json")) as f:
        database = {entry["file"]: entry for entry in json.load(f)}
    units = [os.path.join(ROOT, s) for s in sources if s.endswith(".cpp") and os.path.join(ROOT, s) in database]
    version = subprocess.run(["clang-tidy", "--version"], capture_output=True, text=True).stdout
    with open(os.path.join(ROOT, ".clang-tidy"), "rb") as f:
        common = version.encode() + f.read()
    keys = {unit: unit_key(database[unit], common) for unit in units}
    due = []
    for unit in units:
        try:
            with open(stamp_path(unit)) as f:
                if keys[unit] is not None and f.read() == keys[unit]:
                    continue
        except OSError:
            pass
        due.append(unit)
    print("lint: clang-tidy over %d of %d translation units (the others unchanged since found clean)"
          % (len(due), len(units)))

    findings = set()
    failed = []
    os.makedirs(STAMPS, exist_ok=True)
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for unit, (status, output) in zip(due, pool.map(run_tidy, due)):
            # A finding outside the repository is a unit clang-tidy could not read (a header error).
            own = {m.group(0) for m in FINDING.finditer(output) if not excluded(m.group(1))}
            findings |= {line for line in own if line.startswith(ROOT + os.sep)}
            if (status != 0 and not FINDING.search(output)) or any(not l.startswith(ROOT + os.sep) for l in own):
                failed.append((unit, output))
            elif not own and keys[unit] is not None:
                with open(stamp_path(unit), "w") as f:
                    f.write(keys[unit])
    for unit, output in failed:
        sys.stderr.write(output[-3000:])
        print("lint: clang-tidy failed on %s" % os.path.relpath(unit, ROOT), file=sys.stderr)
    for line in sorted(findings):
        print(line.replace(ROOT + os.sep, ""), file=sys.stderr)
    if findings:
        print("lint: clang-tidy: %d findings" % len(findings), file=sys.stderr)
    if findings or failed:
        return 1
    print("lint: clean")
    return 0


if __name__ == "__main__":
    sys.exit(main())
