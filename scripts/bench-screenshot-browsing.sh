#!/usr/bin/env bash
# The stand-in's screenshot browsing calls with 100,000 screenshots on one machine:
# page and day-count answer times, the seed's wait and the memory held.
# Usage: scripts/bench-screenshot-browsing.sh [screenshots] [repeats]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
exec "$root/demo-service/tests/perf/measure-screenshot-calls.sh" "$build/bin/varnel-demo-service" "${1:-100000}" "${2:-20}"
