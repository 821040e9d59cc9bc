#!/usr/bin/env bash
# Runs a Windows executable under Wine with a throwaway prefix, on Xvfb when no display is open.
set -euo pipefail

# The 64-bit loader itself: the generic wrapper also looks for a 32-bit Wine, which is not installed.
wine_bin=""
for candidate in "$(command -v wine64 || true)" /usr/lib/wine/wine64 "$(command -v wine || true)"; do
    if [ -n "$candidate" ] && [ -x "$candidate" ]; then wine_bin="$candidate"; break; fi
done
[ -n "$wine_bin" ] || { echo "wine is not installed; run scripts/install-deps.sh" >&2; exit 1; }

# Everything below, Wine's own set-up included, runs on one display.
if [ -z "${DISPLAY:-}" ]; then
    exec "$(dirname "${BASH_SOURCE[0]}")/on-own-display.sh" 1280x1024x24 "$0" "$@"
fi

prefix="$(mktemp -d "${TMPDIR:-/tmp}/nivolet-wine.XXXXXX")"
cleanup() {
    WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
    rm -rf "$prefix"
}
trap cleanup EXIT

# winedbg is off, so that a program that crashes ends at once instead of waiting in the debugger.
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
# Without a window manager on the display, Wine waits two seconds for one whenever a window is hidden or
# destroyed; windows it does not hand to a manager are hidden at once.
"$wine_bin" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
"$wine_bin" "$@"
