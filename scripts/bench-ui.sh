#!/usr/bin/env bash
# User interface benchmarks (Vitest bench); each prints its own figures.
set -euo pipefail
cd "$(dirname "$0")/../ui"
npx vitest bench --run
