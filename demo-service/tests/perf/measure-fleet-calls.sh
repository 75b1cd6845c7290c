#!/usr/bin/env bash
# Measures the fleet pages' calls against a stand-in with a large fleet and prints
# the figures: start-up time, and the median and worst answer time of each call.
# Usage: measure-fleet-calls.sh [service binary] [fleet size] [repeats]
set -euo pipefail
bin=${1:-build/bin/varnel-demo-service}
fleet=${2:-5000}
repeats=${3:-20}
[ -x "$bin" ] || { echo "no service binary at $bin" >&2; exit 2; }

source "$(dirname "$0")/stand-in.sh"
start_ns=$(date +%s%N)
start_stand_in "$bin" --fleet-size "$fleet"
ready_ns=$(date +%s%N)
printf 'fleet of %s machines: listening after %d ms\n' "$fleet" $(((ready_ns - start_ns) / 1000000))
sign_in_super

vm=$(curl -s "$origin/api/vms?page=1&pageSize=1" -H "Authorization: Bearer $token" |
  sed -n 's/.*"id":"\([^"]*\)".*/\1/p' | head -1)
last=$(curl -s "$origin/api/vms?page=$fleet&pageSize=1" -H "Authorization: Bearer $token" |
  sed -n 's/.*"id":"\([^"]*\)".*/\1/p' | head -1)
now=$(date -u +%Y-%m-%dT%H:%M:%S.000Z)
week=$(date -u -d '7 days ago' +%Y-%m-%dT%H:%M:%S.000Z)
month=$(date -u -d '30 days ago' +%Y-%m-%dT%H:%M:%S.000Z)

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
