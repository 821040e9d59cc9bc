#!/usr/bin/env bash
# Builds the program and measures it under a virtual display: start-up to the bar page, the command round
# trip, the memory of its three windows and its processor time while idle, each beside the reference shell
# (bench/reference-shell) in the same run.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source bench/support/programs.sh
exec scripts/on-own-display.sh 1280x1024x24 node bench/shell-bench.mjs
