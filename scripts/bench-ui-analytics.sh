#!/usr/bin/env bash
# The Analytics page with 5,000 machines: the 30-day fleet summary call and the page's
# first drawing after its answer.
set -euo pipefail
cd "$(dirname "$0")/../ui"
node e2e/measure-analytics.mjs --fleet 5000
