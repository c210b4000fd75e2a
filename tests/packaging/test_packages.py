#!/usr/bin/env python3
"""The three packages as a user gets them.

The Windows zip is read back: both programs (a 32-bit and a 64-bit GUI program, each with its version
block and icon), the readme and the licence. The .rpm is read back with rpm and installed into a scratch
root (rpm_package.py). The .deb is read back (its control fields and its files), then, as root,
installed with apt on this machine: its files checked where dpkg put them, its desktop entry validated,
the installed /usr/bin/tavrel started on a private X display (tools/with-xvfb.sh) until its window is
mapped, ended by its process id, and the package removed again however the test ends. Without root the
install is skipped, saying so.

Usage: test_packages.py --deb-dir DIR --zip ZIP
"""
import argparse
import glob
import json
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zipfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "win"))
sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
import pe_file  # noqa: E402
from check_results import Results  # noqa: E402

import licence  # noqa: E402
import rpm_package  # noqa: E402

ICON_SIZES = (16, 32, 48, 256)
DEB_FILES = {"/usr/bin/tavrel", "/usr/share/applications/org.tavrel.Tavrel.desktop", "/usr/share/doc/tavrel/copyright"} | {
    "/usr/share/icons/hicolor/%dx%d/apps/tavrel.png" % (n, n) for n in ICON_SIZES}
ZIP_FILES = {"LICENSE.txt", "README.txt", "tavrel-x86.exe", "tavrel-x64.exe"}
APT = ["apt-get", "-y", "-q", "-o", "DPkg::Lock::Timeout=120"]
FIGURES = []


def run(*command, timeout=60):
    return subprocess.run(list(command), capture_output=True, text=True, timeout=timeout, check=False)


def png_size(data):
    """(width, height) from a PNG's header, or None when the bytes are not a PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", data[16:24])


def committed_icon(size):
    with open(os.path.join(ROOT, "ui", "images", "icon%d.png" % size), "rb") as f:
        return f.read()


# --- the Windows zip ----------------------------------------------------------------------------------

def check_zip(r, path):
    if not r.check(os.path.exists(path), "the Windows zip is there", path):
        return
    FIGURES.append("Windows zip: %.0f KiB" % (os.path.getsize(path) / 1024))
    with zipfile.ZipFile(path) as archive, tempfile.TemporaryDirectory(prefix="tavrel-zip-") as out:
        names = set(archive.namelist())
        r.check(names == ZIP_FILES, "the zip holds " + ", ".join(sorted(ZIP_FILES)), sorted(names))
        r.check(archive.testzip() is None, "every entry of the zip reads back intact")
        archive.extractall(out)
        for name, machine, plus in [("tavrel-x86.exe", 0x14C, False), ("tavrel-x64.exe", 0x8664, True)]:
            exe = os.path.join(out, name)
            if not os.path.exists(exe):
                continue
            pe = pe_file.PeFile(exe)
            r.check(pe.machine == machine and pe.pe32_plus == plus and pe.subsystem == 2,
                    "%s: a %s GUI program" % (name, "64-bit" if plus else "32-bit"))
            resources = pe.resources()
            strings = pe_file.version_strings(resources.get((pe_file.RT_VERSION, 1), b""))["strings"]
            wanted = {"FileVersion": "3.00", "ProductVersion": "3.00", "ProductName": "Tavrel",
                      "FileDescription": "Automation tool", "CompanyName": "Ombrin"}
            r.check(all(strings.get(k) == v for k, v in wanted.items()), name + ": its Properties show version 3.00",
                    strings)
            group = resources.get((pe_file.RT_GROUP_ICON, 1), b"")
            r.check(len(group) >= 6 and int.from_bytes(group[4:6], "little") == 6, name + ": the program's icon")
            FIGURES.append("%s: %.0f KiB" % (name, os.path.getsize(exe) / 1024))
        readme_path = os.path.join(out, "README.txt")
        if os.path.exists(readme_path):
            with open(readme_path, "rb") as f:
                readme = f.read()
            lines = readme.split(b"\n")
            r.check(all(line.endswith(b"\r") for line in lines[:-1]) and lines[-1] == b"",
                    "README.txt has Windows line ends")
            text = readme.decode("utf-8")
            r.check("tavrel-x86.exe" in text and "tavrel-x64.exe" in text and "administrator" in text,
                    "README.txt says which file to take and why clicks may not land")
        if os.path.exists(os.path.join(out, "LICENSE.txt")):
            with open(os.path.join(out, "LICENSE.txt"), "rb") as f:
                licence.check_windows_licence(r, f.read())


# --- the .deb, read back ---------------------------------------------------------------------------

def find_deb(r, folder):
    debs = sorted(glob.glob(os.path.join(folder, "tavrel_*.deb")))
    if not r.check(len(debs) == 1, "one tavrel .deb in " + folder, debs):
        return None
    FIGURES.append(".deb: %.0f KiB" % (os.path.getsize(debs[0]) / 1024))
    return os.path.abspath(debs[0])


def field(deb, name):
    return run("dpkg-deb", "-f", deb, name).stdout.strip()


def check_deb_contents(r, deb):
    r.check(field(deb, "Package") == "tavrel" and field(deb, "Version") == "3.0", "package tavrel, version 3.0")
    r.check("<" in field(deb, "Maintainer") and field(deb, "Description").startswith("small auto-clicker"),
            "a maintainer and a description", field(deb, "Maintainer"))
    depends = [d.strip().split(" ")[0] for d in field(deb, "Depends").split(",")]
    r.check({"libqt6widgets6", "libx11-6", "libxtst6", "qt6-qpa-plugins"} <= set(depends),
            "depends on Qt 6 widgets and its X11 back end, libx11-6 and libxtst6", depends)
    r.check("fonts-wine" in field(deb, "Recommends"), "recommends fonts-wine (Tahoma)", field(deb, "Recommends"))
    listing = run("dpkg-deb", "-c", deb).stdout.splitlines()
    files = {line.split()[-1].lstrip(".") for line in listing if not line.startswith("d")}
    r.check(files == DEB_FILES, "the package holds the program, its desktop entry, four icons and the copyright file",
            sorted(files))
    with tempfile.TemporaryDirectory(prefix="tavrel-deb-") as out:
        run("dpkg-deb", "-x", deb, out)
        for size in ICON_SIZES:
            with open(os.path.join(out, "usr/share/icons/hicolor/%dx%d/apps/tavrel.png" % (size, size)), "rb") as f:
                icon = f.read()
            r.check(icon == committed_icon(size) and png_size(icon) == (size, size),
                    "the %d px icon is the generator's %d x %d PNG" % (size, size, size))
        program = os.path.join(out, "usr/bin/tavrel")
        sections = run("readelf", "-S", "-W", program).stdout
        r.check(".debug_info" not in sections, "the program is shipped without debugging information")
        FIGURES.append("/usr/bin/tavrel: %.0f KiB" % (os.path.getsize(program) / 1024))
        check_desktop_entry(r, os.path.join(out, "usr/share/applications/org.tavrel.Tavrel.desktop"), "in the package")
        with open(os.path.join(out, "usr/share/doc/tavrel/copyright")) as f:
            licence.check_debian_copyright(r, f.read(), "in the .deb")


def desktop_entry_groups(path):
    """{group: {key: value}} of a desktop entry."""
    groups, group = {}, None
    with open(path) as f:
        for line in f:
            line = line.strip()
            if line.startswith("[") and line.endswith("]"):
                group = groups.setdefault(line[1:-1], {})
            elif "=" in line and group is not None:
                key, value = line.split("=", 1)
                group[key] = value
    return groups


def check_desktop_entry(r, path, where):
    groups = desktop_entry_groups(path)
    keys = groups.get("Desktop Entry", {})
    wanted = {"Type": "Application", "Name": "Tavrel", "Exec": "tavrel", "Icon": "tavrel", "Terminal": "false",
              "Categories": "Utility;"}
    r.check(all(keys.get(k) == v for k, v in wanted.items()) and keys.get("Comment"),
            "the desktop entry %s names Tavrel, its icon and command" % where, keys)
    toggle = groups.get("Desktop Action toggle", {})
    r.check(keys.get("Actions") == "toggle;" and toggle.get("Exec") == "tavrel --toggle" and toggle.get("Name"),
            "the desktop entry %s offers tavrel --toggle as an action" % where, groups)
    if shutil.which("desktop-file-validate") is None:
        print("SKIPPED desktop-file-validate: desktop-file-utils is missing (tools/install-deps.sh package)")
        return
    result = run("desktop-file-validate", path)
    r.check(result.returncode == 0 and not result.stdout.strip(), "desktop-file-validate accepts the entry " + where,
            result.stdout + result.stderr)


# --- the .deb, installed ---------------------------------------------------------------------------

def installed():
    status = run("dpkg-query", "-W", "-f=${Status}", "tavrel").stdout
    return status == "install ok installed"


def remove_package():
    result = run(*APT, "remove", "tavrel", timeout=300)
    if result.returncode != 0:
        print("FAILED to remove the package: " + result.stdout[-500:] + result.stderr[-500:])
    return not installed()


def check_installed(r, deb):
    if installed():
        print("note: tavrel was installed before this test; it is installed afresh and removed afterwards")
    started = time.monotonic()
    result = run(*APT, "install", deb, timeout=300)
    FIGURES.append("apt-get install: %.1f s" % (time.monotonic() - started))
    if not r.check(result.returncode == 0 and installed(), "apt-get installs the .deb",
                   result.stdout[-800:] + result.stderr[-800:]):
        return
    listed = set(run("dpkg", "-L", "tavrel").stdout.split())
    r.check(DEB_FILES <= listed, "dpkg -L lists the program, the desktop entry and the icons", sorted(listed))
    r.check(all(os.path.isfile(p) for p in DEB_FILES) and os.access("/usr/bin/tavrel", os.X_OK),
            "the files are in place and /usr/bin/tavrel runs")
    check_desktop_entry(r, "/usr/share/applications/org.tavrel.Tavrel.desktop", "as installed")
    check_launch(r)


def check_launch(r):
    """The installed program started on a private X display; its window must be mapped."""
    try:
        result = subprocess.run([os.path.join(ROOT, "tools", "with-xvfb.sh"), sys.executable,
                                 os.path.abspath(__file__), "--launch", "/usr/bin/tavrel"],
                                capture_output=True, text=True, timeout=90, check=False)
        report = json.loads(result.stdout.strip().splitlines()[-1])
    except (subprocess.TimeoutExpired, ValueError, IndexError) as error:
        r.check(False, "the installed program shows its window on a private X display", error)
        return
    if report.get("mapped_ms") is not None:
        FIGURES.append("installed program: window mapped %.0f ms after the start" % report["mapped_ms"])
    r.check(report.get("mapped_ms") is not None and report.get("wm_class") == "tavrel",
            "the installed program shows its window on a private X display", report)
    r.check(report.get("ended"), "the program ends when asked, by its process id", report)


def launch_and_watch(program):
    """Runs on the private display: starts the program, waits (bounded) for its window, ends it by pid."""
    errors = tempfile.TemporaryFile(mode="w+")  # a file, not a pipe: the program can never block on it
    started = time.monotonic()
    process = subprocess.Popen([program], stdout=subprocess.DEVNULL, stderr=errors)
    report = {"mapped_ms": None, "wm_class": None, "ended": False}
    try:
        deadline = started + 20
        while time.monotonic() < deadline and process.poll() is None:
            found = run("xdotool", "search", "--onlyvisible", "--name", "^Tavrel$", timeout=10).stdout.split()
            for window in found:
                props = run("xprop", "-id", window, "_NET_WM_PID", "WM_CLASS", timeout=10).stdout
                if "= %d" % process.pid in props:
                    report["mapped_ms"] = 1000 * (time.monotonic() - started)
                    report["wm_class"] = "tavrel" if '"tavrel"' in props else props
                    break
            if report["mapped_ms"] is not None:
                break
            time.sleep(0.05)
        if process.poll() is not None:
            report["exited_early"] = process.returncode
    finally:
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(timeout=5)
                report["ended"] = True
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait(timeout=5)
        errors.seek(0)
        report["stderr"] = errors.read()[-300:]
        errors.close()
    print(json.dumps(report))
    return 0


def stop_on_signal(signum, _frame):
    # An interrupted run still goes through the finally blocks, so the package is removed.
    raise SystemExit("interrupted by signal %d" % signum)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--deb-dir", help="the folder holding the .deb and the .rpm")
    parser.add_argument("--zip")
    parser.add_argument("--launch", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.launch:
        return launch_and_watch(args.launch)
    if not args.deb_dir or not args.zip:
        parser.error("--deb-dir and --zip are needed")
    signal.signal(signal.SIGTERM, stop_on_signal)
    r = Results()
    began = time.monotonic()
    check_zip(r, args.zip)
    rpm_package.check_rpm(r, args.deb_dir, FIGURES)
    deb = find_deb(r, args.deb_dir)
    if deb:
        check_deb_contents(r, deb)
        if os.geteuid() != 0:
            print("SKIPPED installing the .deb: this test installs it with apt-get and needs root")
        else:
            try:
                check_installed(r, deb)
            finally:
                r.check(remove_package() and not os.path.exists("/usr/bin/tavrel"),
                        "apt-get remove takes the package away again")
    for figure in FIGURES:
        print("figure: " + figure)
    print("package tests took %.0f s" % (time.monotonic() - began))
    print("packages: %d passed, %d failed" % (r.passed, r.failed))
    return 0 if r.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
