#!/usr/bin/env bash
# Starts the stand-in service with sample data, then the desktop app (or, without a
# display, prints the address to open in a browser). Ctrl-C stops both.
set -euo pipefail
cd "$(dirname "$0")/.."

origin=${API_ORIGIN:-http://127.0.0.1:5080}
port=${origin##*:}

build/bin/varnel-demo-service --port "$port" --ui-dir build/ui &
service=$!
trap 'kill "$service" 2>/dev/null || true' EXIT INT TERM

for _ in $(seq 50); do
  curl -fsS -o /dev/null "$origin/" 2>/dev/null && break
  sleep 0.2
done

echo "VarnelTeam stand-in service: $origin (demo accounts: demo-service/README.md)"
echo "Employee portal: $origin/employee"
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  build/bin/varnelteam
else
  echo "No display here: open $origin/ in a browser. Ctrl-C stops the service."
  wait "$service"
fi
