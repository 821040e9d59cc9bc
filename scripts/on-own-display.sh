#!/usr/bin/env bash
# Runs a command on a virtual X server of its own: on-own-display.sh WIDTHxHEIGHTxDEPTH COMMAND...
# The server picks a free display number itself (-displayfd) and names it once it accepts connections;
# xvfb-run's own pick of a number can race with another server starting or ending at the same moment,
# and the command then runs on no display at all.
set -euo pipefail
screen="$1"
shift
exec {numbers}< <(exec Xvfb -displayfd 1 -screen 0 "$screen" -nolisten tcp 2>/dev/null)
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
if ! read -r -u "$numbers" number; then
    echo "on-own-display.sh: Xvfb did not start" >&2
    exit 1
fi
# Ended from outside, the command ends too, and then the server.
trap 'kill "$command" 2>/dev/null; exit 143' TERM INT HUP
DISPLAY=":$number" "$@" &
command=$!
wait "$command"
