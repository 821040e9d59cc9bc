#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds everything and runs every test: the native suite, the Windows
# test executable under Wine and the page tests, all as CTest entries.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

scripts/install-deps.sh
cmake --preset linux
cmake --build --preset linux
ctest --preset linux
