#!/usr/bin/env bash
# Measures the fleet pages' calls against a stand-in with a large fleet and prints
# the figures: start-up time, and the median and worst answer time of each call.
# Usage: measure-fleet-calls.sh [service binary] [fleet size] [repeats]
set -euo pipefail
bin=${1:-build/bin/varnel-demo-service}
fleet=${2:-5000}
repeats=${3:-20}
[ -x "$bin" ] || { echo "no service binary at $bin" >&2; exit 2; }

out=$(mktemp)
start_ns=$(date +%s%N)
"$bin" --port 0 --fleet-size "$fleet" --test-control --no-simulation >"$out" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null; rm -f "$out"' EXIT
for _ in $(seq 1 600); do
  grep -q "listening on" "$out" && break
  sleep 0.01
done
ready_ns=$(date +%s%N)
origin=$(sed -n 's/.*listening on \(http[^ ]*\).*/\1/p' "$out" | head -1)
[ -n "$origin" ] || { echo "the service did not start" >&2; cat "$out" >&2; exit 1; }
printf 'fleet of %s machines: listening after %d ms\n' "$fleet" $(((ready_ns - start_ns) / 1000000))

token=$(curl -s -X POST "$origin/api/auth/login" -H 'Content-Type: application/json' \
  -H 'X-VarnelTeam-Client: admin-web (web)' \
  -d '{"email":"super@varnelteam.test","password":"Super!Demo2024","totpCode":null}' |
  sed -n 's/.*"accessToken":"\([^"]*\)".*/\1/p')
[ -n "$token" ] || { echo "sign-in failed" >&2; exit 1; }

vm=$(curl -s "$origin/api/vms?page=1&pageSize=1" -H "Authorization: Bearer $token" |
  sed -n 's/.*"id":"\([^"]*\)".*/\1/p' | head -1)
last=$(curl -s "$origin/api/vms?page=$fleet&pageSize=1" -H "Authorization: Bearer $token" |
  sed -n 's/.*"id":"\([^"]*\)".*/\1/p' | head -1)
now=$(date -u +%Y-%m-%dT%H:%M:%S.000Z)
week=$(date -u -d '7 days ago' +%Y-%m-%dT%H:%M:%S.000Z)
month=$(date -u -d '30 days ago' +%Y-%m-%dT%H:%M:%S.000Z)

measure() { # label method path
  local label=$1 method=$2 path=$3 times=()
  for _ in $(seq 1 "$repeats"); do
    times+=("$(curl -s -o /dev/null -w '%{time_total}' -X "$method" "$origin$path" \
      -H "Authorization: Bearer $token" -H 'Content-Type: application/json')")
  done
  printf '%s\n' "${times[@]}" | sort -n | awk -v label="$label" '
    { t[NR] = $1 * 1000 } END { printf "%-44s median %7.2f ms   worst %7.2f ms\n", label, t[int((NR + 1) / 2)], t[NR] }'
}

measure "activity summary, fleet, 7 days" GET "/api/activity/summary?fromUtc=$week&toUtc=$now"
measure "activity summary, fleet, 30 days, top 10" GET "/api/activity/summary?fromUtc=$month&toUtc=$now&topApplications=10"
measure "audit events, one machine, 10" GET "/api/audit-events?virtualMachineId=$last&pageSize=10"
measure "audit events, page 1 of 25" GET "/api/audit-events?page=1&pageSize=25"
measure "audit events, search" GET "/api/audit-events?search=denied&page=1&pageSize=25"
measure "presence of the last machine" GET "/api/vms/$last/presence"
measure "uninstall password of the last machine" GET "/api/vms/$last/uninstall-password"
measure "certificates of the first machine" GET "/api/vms/$vm/certificates"
measure "issue a certificate (PKCS #12)" POST "/api/vms/$last/certificates"
measure "enrolment token" POST "/api/vms/$last/enrollment-tokens"
measure "disconnect the last machine" POST "/api/vms/$last/disconnect"
measure "one page of 200 machines" GET "/api/vms?page=25&pageSize=200"
