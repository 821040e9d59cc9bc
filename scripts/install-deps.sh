#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need, then the pinned npm packages.
# Safe to run again: apt-get and npm ci skip what is already in place.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

packages=(
    # build
    build-essential cmake ninja-build pkg-config clang-format
    nlohmann-json3-dev libfmt-dev libstb-dev libbrotli-dev libssl-dev libcurl4-openssl-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    # the Linux program: shell and desktop binding
    libgtk-3-dev libwebkit2gtk-4.1-dev libx11-dev libxrandr-dev libxres-dev libxcb-randr0-dev libxcb-res0-dev
    # the pages' fonts: the first of their fonts that Linux has (the engine looks for each missing one at
    # length before it takes the next), their Korean texts and the colour emoji of the delete mark
    fonts-inter fonts-nanum fonts-noto-color-emoji
    # the fuzz targets: clang with libFuzzer and the sanitizers' runtimes (older clangs cannot compile
    # GCC 12's std::expected, so the newest clang Debian 12 carries)
    clang-19 libclang-rt-19-dev
    # the Windows build and its tests under Wine
    g++-mingw-w64-x86-64-posix wine wine64
    # tests: display, window manager, tray host, WebDriver, browser, loopback HTTPS server
    xvfb xauth openbox x11-utils x11-apps x11-xserver-utils xdotool trayer webkit2gtk-driver chromium libcpp-httplib-dev
    imagemagick
    # pages
    nodejs
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
    as_root apt-get update
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Debian's nodejs ships npm separately; other nodejs builds carry their own and conflict with it.
command -v npm >/dev/null || as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends npm

if [ -f "$here/package-lock.json" ]; then
    (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
fi
