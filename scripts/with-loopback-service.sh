#!/usr/bin/env bash
# Runs a command beside the loopback web service program (loopback only), with its origins in
# NIVOLET_LOOPBACK_HTTP and NIVOLET_LOOPBACK_HTTPS and its authority's certificate in NIVOLET_LOOPBACK_CA.
# The service ends when this script does: its standard input is this script's pipe.
set -euo pipefail
service="$1"
shift

coproc SERVICE { exec "$service"; }
service_pid=$SERVICE_PID
trap 'kill "$service_pid" 2>/dev/null || true' EXIT

read -r line <&"${SERVICE[0]}" || { echo "the loopback service did not start" >&2; exit 1; }
for field in $line; do
    case "$field" in
        http=*) export NIVOLET_LOOPBACK_HTTP="${field#http=}" ;;
        https=*) export NIVOLET_LOOPBACK_HTTPS="${field#https=}" ;;
        authority=*) export NIVOLET_LOOPBACK_CA="${field#authority=}" ;;
    esac
done
"$@"
