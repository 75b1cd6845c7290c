#!/usr/bin/env bash
# A 50 MB recording from "Play" to playing, and what the page still holds after its player closes.
set -euo pipefail
cd "$(dirname "$0")/../ui"
node e2e/measure-recordings.mjs --megabytes 50
