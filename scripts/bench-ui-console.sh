#!/usr/bin/env bash
# The console with 5,000 machines: the frame's first drawing and the machine-list load,
# then a burst of 1,000 status changes (longest task, time to apply).
set -euo pipefail
cd "$(dirname "$0")/../ui"
node e2e/measure-shell-load.mjs --fleet 5000
node e2e/measure-status-burst.mjs
