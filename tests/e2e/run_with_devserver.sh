#!/usr/bin/env bash
# Runs one end-to-end script against a fresh local web service on a free port.
#   run_with_devserver.sh DEVSERVER LUMORA SCRIPT SEED_DIR WORK_DIR [extra devserver flags...]
set -euo pipefail
server=$1 app=$2 script=$3 seed=$4 work=$5
shift 5
rm -rf "$work"
mkdir -p "$work/server" "$work/app"
"$server" --port 0 --data-dir "$work/server" --seed "$seed" --port-file "$work/port" "$@" > "$work/server.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true' EXIT
for _ in $(seq 1 200); do
  [ -s "$work/port" ] && break
  kill -0 $pid 2>/dev/null || { cat "$work/server.log"; exit 1; }
  sleep 0.05
done
port=$(cat "$work/port")
cd "$work"
# The server's log is where a script finds what the server would have sent by SMS.
export LUMORA_DEVSERVER_LOG="$work/server.log"
"$app" --headless --server "http://127.0.0.1:$port/php/api/" --data-dir "$work/app" --script "$script"
