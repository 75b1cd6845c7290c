#!/usr/bin/env bash
# Runs every benchmark and measuring script; each prints its own figures.
set -uo pipefail
cd "$(dirname "$0")/.."
for b in scripts/bench-*.sh; do
  echo "=== $b"
  "$b" || echo "=== $b failed"
done
