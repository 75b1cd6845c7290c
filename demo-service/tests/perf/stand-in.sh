# Shared by the measuring scripts here (sourced): start a stand-in on a free port, sign
# in as the demo super administrator, and time a call again and again.

# start_stand_in BINARY [OPTIONS...]: sets $origin and $stand_in_pid; stopped on exit.
start_stand_in() {
  local bin=$1
  shift
  stand_in_log=$(mktemp)
  "$bin" --port 0 --test-control --no-simulation "$@" >"$stand_in_log" 2>&1 &
  stand_in_pid=$!
  trap 'kill $stand_in_pid 2>/dev/null; rm -f "$stand_in_log"' EXIT
  for _ in $(seq 1 600); do
    grep -q "listening on" "$stand_in_log" && break
    sleep 0.01
  done
  origin=$(sed -n 's/.*listening on \(http[^ ]*\).*/\1/p' "$stand_in_log" | head -1)
  [ -n "$origin" ] || { echo "the service did not start" >&2; cat "$stand_in_log" >&2; exit 1; }
}

# sign_in_super: sets $token.
sign_in_super() {
  token=$(curl -s -X POST "$origin/api/auth/login" -H 'Content-Type: application/json' \
    -H 'X-VarnelTeam-Client: admin-web (web)' \
    -d '{"email":"super@varnelteam.test","password":"Super!Demo2024","totpCode":null}' |
    sed -n 's/.*"accessToken":"\([^"]*\)".*/\1/p')
  [ -n "$token" ] || { echo "sign-in failed" >&2; exit 1; }
}

# measure LABEL METHOD PATH: the median and worst of $repeats calls.
measure() {
  local label=$1 method=$2 path=$3 times=()
  for _ in $(seq 1 "$repeats"); do
    times+=("$(curl -s -o /dev/null -w '%{time_total}' -X "$method" "$origin$path" \
      -H "Authorization: Bearer $token" -H 'Content-Type: application/json')")
  done
  printf '%s\n' "${times[@]}" | sort -n | awk -v label="$label" '
    { t[NR] = $1 * 1000 } END { printf "%-46s median %7.2f ms   worst %7.2f ms\n", label, t[int((NR + 1) / 2)], t[NR] }'
}
