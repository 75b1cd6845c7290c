#!/usr/bin/env bash
# A live view's chat round trip against the stand-in: median, p95 and replies that overtake their completion.
set -euo pipefail
cd "$(dirname "$0")/.."
node demo-service/bench/chat-round-trip.mjs build/bin/varnel-demo-service 300
