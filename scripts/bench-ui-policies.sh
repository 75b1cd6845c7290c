#!/usr/bin/env bash
# The Policies page with 5,000 machines: opening its "Applies to" selector and the delay from a
# keystroke in it to the narrowed list.
set -euo pipefail
cd "$(dirname "$0")/../ui"
node e2e/measure-policy-selector.mjs --fleet 5000
