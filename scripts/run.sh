#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the Linux program and starts it (on a virtual display when no
# display is open).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

scripts/install-deps.sh
cmake --preset linux
cmake --build --preset linux --target nivolet

program=build/linux/backend/nivolet
if [ -n "${DISPLAY:-}" ]; then
    exec "$program" "$@"
fi
echo "No display is open: starting the program on a virtual display (Xvfb)." >&2
exec xvfb-run -a -s "-screen 0 1920x1080x24" "$program" "$@"
