#!/usr/bin/env bash
# Builds the program and measures it under a virtual display: start-up to the bar page, the command round
# trip and the memory of its three windows.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
cmake --preset linux >/dev/null
cmake --build --preset linux --target nivolet
export NIVOLET_BINARY="$PWD/build/linux/backend/nivolet"
exec xvfb-run -a -s "-screen 0 1280x1024x24" node bench/shell-bench.mjs
