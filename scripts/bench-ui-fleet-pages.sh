#!/usr/bin/env bash
# The Dashboard and Virtual Machines pages with 5,000 machines: first drawing of each page
# and the delay from a keystroke in the search box to the filtered view; the same for the
# machine drawer's installed apps (2,000 on one machine).
set -euo pipefail
cd "$(dirname "$0")/../ui"
node e2e/measure-dashboard.mjs --fleet 5000
node e2e/measure-machines.mjs --fleet 5000
node e2e/measure-software-search.mjs --apps 2000
