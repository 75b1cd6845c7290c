#!/usr/bin/env bash
# Measures the screenshot and recording browsing calls against a stand-in whose first
# machine holds 100,000 screenshots (its seeded ten busy days plus a bulk set), and
# prints the figures: how long the first media call waits for the seed, the time to add
# the bulk set, and the median and worst answer time of each call.
# Usage: measure-screenshot-calls.sh [service binary] [screenshots] [repeats]
set -euo pipefail
cd "$(dirname "$0")/../../.."  # the service reads demo-service/settings.json from the checkout
bin=${1:-${BUILD_DIR:-build}/bin/varnel-demo-service}
total=${2:-100000}
repeats=${3:-20}
[ -x "$bin" ] || { echo "no service binary at $bin" >&2; exit 2; }

source demo-service/tests/perf/stand-in.sh
start_stand_in "$bin"
sign_in_super
vm=$(curl -s "$origin/api/vms?page=1&pageSize=1" -H "Authorization: Bearer $token" |
  sed -n 's/.*"id":"\([^"]*\)".*/\1/p' | head -1)

ms() { awk -v s="$1" 'BEGIN { printf "%.1f", s * 1000 }'; }
first=$(curl -s -o /dev/null -w '%{time_total}' "$origin/api/vms/$vm/screenshots/page?page=1&pageSize=100" \
  -H "Authorization: Bearer $token")
printf 'first screenshot page after start (waits for the seed): %s ms\n' "$(ms "$first")"

seeded=$(curl -s "$origin/api/vms/$vm/screenshots/page?page=1&pageSize=1" -H "Authorization: Bearer $token" |
  sed -n 's/.*"totalCount":\([0-9]*\).*/\1/p')
add=$((total > seeded ? total - seeded : 0))
if ((add > 0)); then
  took=$(curl -s -o /dev/null -w '%{time_total}' -X POST "$origin/__test/media/screenshots" \
    -H 'Content-Type: application/json' -d "{\"virtualMachineId\":\"$vm\",\"count\":$add,\"days\":120}")
  printf 'added %d screenshots to the %d seeded in %s ms\n' "$add" "$seeded" "$(ms "$took")"
fi
held=$(curl -s "$origin/api/vms/$vm/screenshots/page?page=1&pageSize=1" -H "Authorization: Bearer $token" |
  sed -n 's/.*"totalCount":\([0-9]*\).*/\1/p')
rss=$(awk '/VmRSS/ { print $2 / 1024 }' "/proc/$stand_in_pid/status")
printf 'machine holds %s screenshots; service resident memory %.0f MB\n' "$held" "$rss"

now=$(date -u +%Y-%m-%dT%H:%M:%SZ)
week=$(date -u -d '7 days ago' +%Y-%m-%dT00:00:00Z)
yesterday=$(date -u -d '1 day ago' +%Y-%m-%dT00:00:00Z)
last=$(((held + 99) / 100))

measure "screenshot page 1 of $last" GET "/api/vms/$vm/screenshots/page?page=1&pageSize=100"
measure "screenshot page $((last / 2)) of $last" GET "/api/vms/$vm/screenshots/page?page=$((last / 2))&pageSize=100"
measure "screenshot page $last (the last)" GET "/api/vms/$vm/screenshots/page?page=$last&pageSize=100"
measure "screenshot page 2 of the last 7 days" GET "/api/vms/$vm/screenshots/page?page=2&pageSize=100&fromUtc=$week&toUtc=$now"
measure "screenshot page 1 of yesterday" GET "/api/vms/$vm/screenshots/page?page=1&pageSize=100&fromUtc=$yesterday&toUtc=$now"
measure "screenshot days, UTC+1" GET "/api/vms/$vm/screenshots/days?utcOffsetMinutes=60"
measure "screenshot days, UTC-5" GET "/api/vms/$vm/screenshots/days?utcOffsetMinutes=-300"
measure "recording page 1" GET "/api/vms/$vm/recordings/page?page=1&pageSize=100"
measure "archiver's pending screenshots, 100" GET "/api/media-archive/pending?kind=Screenshot&limit=100"
