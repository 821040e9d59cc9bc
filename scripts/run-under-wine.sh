#!/usr/bin/env bash
# Runs a Windows executable under Wine with a throwaway prefix, on Xvfb when no display is open.
set -euo pipefail

# The 64-bit loader itself: the generic wrapper also looks for a 32-bit Wine, which is not installed.
wine_bin=""
for candidate in "$(command -v wine64 || true)" /usr/lib/wine/wine64 "$(command -v wine || true)"; do
    if [ -n "$candidate" ] && [ -x "$candidate" ]; then wine_bin="$candidate"; break; fi
done
[ -n "$wine_bin" ] || { echo "wine is not installed; run scripts/install-deps.sh" >&2; exit 1; }

prefix="$(mktemp -d "${TMPDIR:-/tmp}/nivolet-wine.XXXXXX")"
cleanup() {
    WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
    rm -rf "$prefix"
}
trap cleanup EXIT

export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ -n "${DISPLAY:-}" ]; then
    "$wine_bin" "$@"
else
    xvfb-run -a -s "-screen 0 1280x1024x24" "$wine_bin" "$@"
fi
