#!/usr/bin/env bash
# Installs the Debian packages a build needs, only those missing. Usage: install-deps.sh GROUP...
#   base   compilers, CMake, GoogleTest
#   linux  Qt 6 widgets and D-Bus, libdbus (the portal's clicks), X11/XTest, the Wayland client library
#          (the virtual pointer), the virtual display the end-to-end tests run on, and the private session
#          bus with the stand-in desktop portals of the Wayland tests
#   desktops  the real desktops the Linux tests run the program on, headless: KDE Plasma (kwin_wayland,
#          kwin_x11, xdg-desktop-portal-kde with the Qt 5 Wayland plugin it needs and plasma-workspace for
#          the dialog of its question), GNOME (mutter,
#          xdg-desktop-portal-gnome and -gtk, AT-SPI to answer its questions), the tiling i3, the portal
#          frontend, Sway with XWayland, wtype (keys at the compositor) and xhost (the tests, as root,
#          reach the X display of Sway's user), Qt 6's Wayland plugin for the native recording window,
#          and Weston (a compositor with neither portal nor virtual pointer)
#   debian13  debootstrap, which makes the Debian 13 tree that Debian 13's desktops run in
#          (tools/debian13-tree.sh; the tree's own packages are listed in tools/debian13-packages.txt)
#   fuzz   clang with libFuzzer and the sanitizer runtimes
#   lint   clang-format and clang-tidy for make lint
#   win    mingw-w64 for both architectures, and wine64 with a virtual display (tools/with-xvfb.sh) for the
#          Windows tests
#   valgrind  valgrind's memcheck for make valgrind
#   package  what make package and its test need: dpkg-shlibdeps for the .deb's dependencies, and the
#            desktop entry's validator; rpm's rpmbuild for the .rpm, and rpm to read it back
set -euo pipefail

declare -A groups=(
    [base]="cmake make g++ libgtest-dev"
    [linux]="qt6-base-dev libdbus-1-dev libx11-dev libxtst-dev libwayland-dev pkg-config libglib2.0-dev xvfb openbox xdotool x11-utils fonts-wine imagemagick python3 dbus-daemon libglib2.0-bin python3-dbus python3-gi"
    [desktops]="kwin-wayland kwin-x11 xdg-desktop-portal xdg-desktop-portal-kde plasma-workspace qtwayland5 mutter xdg-desktop-portal-gnome xdg-desktop-portal-gtk at-spi2-core python3-pyatspi gir1.2-atspi-2.0 qt6-wayland sway xwayland wtype x11-xserver-utils i3-wm weston"
    [fuzz]="clang libclang-rt-14-dev"
    [lint]="clang-format clang-tidy"
    [valgrind]="valgrind"
    [win]="g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64 wine64 wine xvfb openbox x11-utils xdotool python3"
    [debian13]="debootstrap"
    [package]="dpkg-dev desktop-file-utils rpm"
)

wanted=()
for group in "$@"; do
    [[ -n "${groups[$group]:-}" ]] || { echo "install-deps: unknown group '$group'" >&2; exit 2; }
    for package in ${groups[$group]}; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || wanted+=("$package")
    done
done

if ((${#wanted[@]} == 0)); then
    exit 0
fi
echo "install-deps: installing ${wanted[*]}"
if [[ $(id -u) -ne 0 ]]; then
    echo "install-deps: these Debian packages are missing and installing them needs root: ${wanted[*]}" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
# Several builds may install at once on one machine: wait for apt's lock rather than fail on it.
apt-get -o DPkg::Lock::Timeout=600 update -qq
apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${wanted[@]}" >/dev/null
