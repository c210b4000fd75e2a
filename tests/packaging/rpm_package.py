"""The .rpm for Fedora and openSUSE, read back with rpm itself (-qip, -qlp, its dependencies) and then,
as root, installed into a scratch root with `rpm --root` (its own empty database, never the system's),
verified there and erased again. No script of the package runs, and nothing outside the scratch root is
touched."""
import glob
import os
import subprocess
import tempfile

import licence

RPM_FILES = {"/usr/bin/tavrel", "/usr/share/applications/org.tavrel.Tavrel.desktop", "/usr/share/doc/tavrel",
             "/usr/share/doc/tavrel/copyright"} | {
    "/usr/share/icons/hicolor/%dx%d/apps/tavrel.png" % (n, n) for n in (16, 32, 48, 256)}


def rpm(*arguments, timeout=120):
    return subprocess.run(["rpm", *arguments], capture_output=True, text=True, timeout=timeout, check=False)


def info(path):
    """rpm -qip's 'Name        : tavrel' lines as a dict (the description is left out)."""
    fields = {}
    for line in rpm("-qip", path).stdout.splitlines():
        if line.startswith("Description"):
            break
        key, colon, value = line.partition(":")
        if colon:
            fields[key.strip()] = value.strip()
    return fields


def check_rpm(r, folder, figures):
    rpms = sorted(glob.glob(os.path.join(folder, "tavrel-*.rpm")))
    if not r.check(len(rpms) == 1, "one tavrel .rpm in " + folder, rpms):
        return
    path = os.path.abspath(rpms[0])
    figures.append(".rpm: %.0f KiB" % (os.path.getsize(path) / 1024))
    fields = info(path)
    r.check(fields.get("Name") == "tavrel" and fields.get("Version") == "3.0" and fields.get("License") == "MIT"
            and fields.get("Architecture") == "x86_64", "rpm -qip: tavrel 3.0 for x86_64 under the MIT licence",
            fields)
    r.check(fields.get("Summary", "").startswith("small auto-clicker") and fields.get("Vendor") == "Ombrin",
            "rpm -qip: a summary and the vendor", fields)
    listed = set(rpm("-qlp", path).stdout.split())
    r.check(listed == RPM_FILES, "rpm -qlp: the program, its desktop entry, four icons and the copyright file",
            sorted(listed ^ RPM_FILES))
    requires = set(rpm("-qp", "--requires", path).stdout.split())
    wanted = {"libQt6Widgets.so.6()(64bit)", "libX11.so.6()(64bit)", "libXtst.so.6()(64bit)"}
    r.check(wanted <= requires, "it requires Qt 6 widgets, libX11 and libXtst by soname",
            sorted(wanted - requires))
    if os.geteuid() != 0:
        print("SKIPPED installing the .rpm into a scratch root: rpm --root needs root")
        return
    with tempfile.TemporaryDirectory(prefix="tavrel-rpm-root-") as root:
        check_scratch_install(r, path, root)


def check_scratch_install(r, path, root):
    database = ["--root", root, "--dbpath", "/var/lib/rpm"]
    if not r.check(rpm(*database, "--initdb").returncode == 0, "an empty rpm database in the scratch root"):
        return
    # The scratch root has none of the libraries, so their dependencies cannot be met there.
    result = rpm(*database, "-i", "--nodeps", "--noscripts", path)
    r.check(result.returncode == 0 and rpm(*database, "-q", "tavrel").stdout.strip() == "tavrel-3.0-1.x86_64",
            "rpm --root installs the package into the scratch root", result.stderr[-500:])
    inside = {p for p in RPM_FILES if os.path.exists(root + p)}
    r.check(inside == RPM_FILES and os.access(root + "/usr/bin/tavrel", os.X_OK),
            "its files are in place in the scratch root", sorted(RPM_FILES - inside))
    with open(root + "/usr/share/doc/tavrel/copyright") as f:
        licence.check_debian_copyright(r, f.read(), "installed by rpm")
    verify = rpm(*database, "-V", "--nodeps", "tavrel")
    r.check(verify.returncode == 0, "rpm -V finds every file as packaged", verify.stdout[-500:])
    erase = rpm(*database, "-e", "--noscripts", "tavrel")
    r.check(erase.returncode == 0 and not os.path.exists(root + "/usr/bin/tavrel"),
            "rpm -e takes it out of the scratch root again", erase.stderr[-500:])
