#!/usr/bin/env bash
# Compressed JavaScript that the sign-in screen loads (limit 150 KiB).
set -euo pipefail
cd "$(dirname "$0")/.."
node ui/e2e/measure-sign-in-js.mjs build/ui
