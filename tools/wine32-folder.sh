#!/usr/bin/env bash
# Debian 13's 32-bit wine in a folder of its own, for the 32-bit Windows program's tests. These machines run
# no 32-bit code (the kernel has no 32-bit entry, and wine 10's new WoW64 mode needs one too), so every wine
# process runs under qemu-i386's user-mode emulation:
#   - wine32 (10.0, i386) and its closure come from the host's Debian mirror through an apt state of the
#     folder's own (APT::Architecture i386, an empty dpkg status), and are unpacked with dpkg-deb -x:
#     nothing is installed, no architecture added, the host's apt and dpkg never hear of it;
#   - qemu-i386 (static, from Debian 13's qemu-user) runs wine's loader, which a script replaces: wine starts
#     every process of its own through that loader, so each runs emulated, with no binfmt_misc;
#   - the wineserver is Debian 13's native 64-bit one of the same wine version (wine64's wineserver64),
#     run with Debian 13's own C library from the folder (it needs a newer one than the host's);
#   - the i386 libraries are found through the folder's own ld.so.cache (the host's names its 32-bit
#     multilib C library first), /lib is usr/lib (qemu asks for /lib/ld-linux.so.2), and zlib1.dll is made
#     as libwine's postinst makes it (user32 does not load without it).
# It lives outside every checkout (it outlives make clean; checkouts share it) and is made again only when
# missing or made by another recipe. Usage:
#   wine32-folder.sh ensure    make the folder when needed; prints its path
# TAVREL_WINE32 names another folder.
set -euo pipefail

FOLDER=${TAVREL_WINE32:-/var/lib/tavrel/wine32}
LOCK=$FOLDER.lock
HERE=$(dirname "$(readlink -f "$0")")
# What a folder was made by: a folder made by another recipe is made again.
RECIPE=1
MARK=.tavrel-wine32  # inside the folder: the recipe and what it holds, written last

# shellcheck source=tools/debian-mirror.sh
source "$HERE/debian-mirror.sh"

# The folder's own apt, for Debian 13 (i386 first, amd64 for qemu and the wineserver).
private_apt() {
    local state=$1 mirror=$2
    mkdir -p "$state"/{lists/partial,cache/archives/partial,etc/apt.conf.d,etc/preferences.d,amd64}
    : >"$state/status"
    echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror trixie main" \
        >"$state/etc/sources.list"
    cat >"$state/apt.conf" <<EOF
APT::Architecture "i386";
APT::Architectures { "i386"; "amd64"; };
APT::Install-Recommends "false";
APT::Sandbox::User "root";
Dir::State "$state";
Dir::State::lists "$state/lists";
Dir::State::status "$state/status";
Dir::Cache "$state/cache";
Dir::Etc "$state/etc";
Dir::Etc::sourcelist "$state/etc/sources.list";
Dir::Etc::sourceparts "-";
Dir::Etc::parts "$state/etc/apt.conf.d";
Dir::Etc::preferencesparts "$state/etc/preferences.d";
EOF
}

make_folder() {
    local part=$FOLDER.part began=$SECONDS mirror state
    mirror=$(host_mirror)
    rm -rf "$part"
    mkdir -p "$part"
    state=$part/.apt
    echo "wine32-folder: making $FOLDER (Debian 13's wine32 from $mirror)" >&2
    private_apt "$state" "$mirror"
    export APT_CONFIG=$state/apt.conf
    apt-get -qq update
    # The i386 closure of wine32 as apt resolves it on an empty system, downloaded only.
    apt-get -qq -y --download-only install wine32 >/dev/null
    (cd "$state/amd64" && apt-get -qq download qemu-user:amd64 wine64:amd64 libc6:amd64)
    unset APT_CONFIG
    local downloaded=$((SECONDS - began))

    for deb in "$state"/cache/archives/*.deb; do dpkg-deb -x "$deb" "$part"; done
    rm -rf "$part/usr/share/doc" "$part/usr/share/man"

    # The emulator, and the 64-bit wineserver with the C library it was built for.
    local amd64=$state/amd64/root
    mkdir -p "$amd64" "$part/amd64"
    for deb in "$state"/amd64/*.deb; do dpkg-deb -x "$deb" "$amd64"; done
    cp "$amd64/usr/bin/qemu-i386" "$part/qemu-i386"
    cp "$amd64/usr/lib/wine/wineserver64" "$amd64/usr/lib/x86_64-linux-gnu/libc.so.6" \
        "$amd64/usr/lib/x86_64-linux-gnu/ld-linux-x86-64.so.2" "$part/amd64/"

    ln -sfn usr/lib "$part/lib"
    echo 'include /etc/ld.so.conf.d/*.conf' >"$part/etc/ld.so.conf"
    ldconfig -r "$part"

    # As libwine's postinst: the mingw zlib1.dll marked as a Wine builtin DLL at byte 64.
    local zlib=$part/usr/i686-w64-mingw32/lib/zlib1.dll
    {
        head -c 64 "$zlib"
        printf 'Wine builtin DLL'
        head -c 16 /dev/zero
        tail -c +97 "$zlib"
    } >"$part/usr/lib/i386-linux-gnu/wine/i386-windows/zlib1.dll"

    # wine's loader, run by qemu-i386 under its own name (-0), so that wine starts its processes the same way.
    mv "$part/usr/lib/wine/wine" "$part/usr/lib/wine/wine.i386"
    cat >"$part/usr/lib/wine/wine" <<'EOF'
#!/bin/sh
# wine's i386 loader (wine.i386) under qemu-i386, with this folder as the emulated root.
self=$(readlink -f "$0")
root=${self%/usr/lib/wine/wine}
exec "$root/qemu-i386" -L "$root" -0 "$self" "$self.i386" "$@"
EOF
    cat >"$part/usr/lib/wine/wineserver" <<'EOF'
#!/bin/sh
# Debian 13's 64-bit wineserver, with Debian 13's C library from this folder.
self=$(readlink -f "$0")
root=${self%/usr/lib/wine/wineserver}
exec "$root/amd64/ld-linux-x86-64.so.2" --library-path "$root/amd64" "$root/amd64/wineserver64" "$@"
EOF
    chmod 755 "$part/usr/lib/wine/wine" "$part/usr/lib/wine/wineserver"
    "$part/usr/lib/wine/wineserver" --version >/dev/null 2>&1
    "$part/usr/lib/wine/wine" --version >/dev/null 2>&1

    local version
    version=$(dpkg-deb -f "$(echo "$state"/cache/archives/wine32_*.deb)" Version)
    local packages
    packages=$(find "$state/cache/archives" -name '*.deb' | wc -l)
    rm -rf "$state"
    printf 'recipe %s\nwine32 %s\npackages %s\n' "$RECIPE" "$version" "$packages" >"$part/$MARK"
    rm -rf "$FOLDER"
    mv "$part" "$FOLDER"
    echo "wine32-folder: wine32 $version, $packages packages: downloaded in ${downloaded} s, made in" \
        "$((SECONDS - began)) s, $(du -sh "$FOLDER" | cut -f1)" >&2
}

made_by_this_recipe() {
    [[ -e $FOLDER/$MARK ]] && [[ $(head -n 1 "$FOLDER/$MARK") == "recipe $RECIPE" ]]
}

ensure() {
    if ! made_by_this_recipe; then
        mkdir -p "$(dirname "$FOLDER")"
        # One maker at a time; another checkout's maker may finish the work meanwhile.
        exec 9>"$LOCK"
        flock -x 9
        made_by_this_recipe || make_folder
    fi
    echo "$FOLDER"
}

case ${1:-} in
    ensure) ensure ;;
    *) echo "usage: $0 ensure" >&2; exit 2 ;;
esac
