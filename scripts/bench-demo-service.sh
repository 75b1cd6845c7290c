#!/usr/bin/env bash
# Requests per second of the stand-in service for one 200-record page of /api/vms
# over keep-alive connections, then the 30-day activity summary of a large fleet.
# Usage: scripts/bench-demo-service.sh [connections] [seconds] [fleet size] [summary fleet size]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
if [[ ! -x "$build/bin/demo_bench" ]]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" --target demo_bench -j "${JOBS:-2}" >/dev/null
fi
"$build/bin/demo_bench" "${1:-2}" "${2:-5}" "${3:-450}" "${4:-5000}"
