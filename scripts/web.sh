#!/usr/bin/env bash
# Sets up, builds and serves the browser build: open the address it prints.
#   bash scripts/web.sh [--host ADDRESS] [--port N]
# The default is http://127.0.0.1:8080/; a phone on the same network needs --host 0.0.0.0.
set -euo pipefail
cd "$(dirname "$0")/.."
host=127.0.0.1
port=8080
while [ $# -gt 0 ]; do
  case "$1" in
    --host) host="${2:?--host needs an address}"; shift 2 ;;
    --port) port="${2:?--port needs a number}"; shift 2 ;;
    -h|--help) sed -n '2,4p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "firecrew web: unknown option $1 (try --help)" >&2; exit 2 ;;
  esac
done
case "$port" in ''|*[!0-9]*) echo "firecrew web: --port needs a number, got $port" >&2; exit 2 ;; esac
bash scripts/web_build.sh
exec python3 scripts/web_server.py build-web/game/app --host "$host" --port "$port"
