#!/usr/bin/env bash
# A 10,000-item bulk deletion as a background job: its time to finish and the longest gap
# between the progress updates a page following it sees.
set -euo pipefail
cd "$(dirname "$0")/../ui"
node e2e/measure-bulk-deletion.mjs --items 10000
