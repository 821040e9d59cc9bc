#!/usr/bin/env bash
# Builds the program and the reference shell and watches their memory over a long idle run under a
# virtual display (bench/soak-bench.mjs); the length is the first argument in minutes (default 30).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source bench/support/programs.sh
export NIVOLET_SOAK_MINUTES="${1:-${NIVOLET_SOAK_MINUTES:-30}}"
exec scripts/on-own-display.sh 1280x1024x24 node bench/soak-bench.mjs
