#!/usr/bin/env bash
# Runs every suite after `make build`: the fast ones first, then GUI and end to end.
# Each suite has its own time limit; a failing suite does not stop the others.
set -uo pipefail
cd "$(dirname "$0")/.."

# The end-to-end tests start the stand-in where the UI build expects the service.
export VT_E2E_ORIGIN=${API_ORIGIN:-http://127.0.0.1:5080}
# Tests that need what only a full run provides (root for a real full disk) fail here
# instead of skipping.
export VT_REQUIRE_ALL=1

passed=0
failed=()
digests=()
logs=build/test-logs
mkdir -p "$logs"

# The lines of a suite's log that name what failed, without colours, so that
# the end of a long run (often all a CI page shows) says which tests broke.
failure_digest() {
  sed -e 's/\x1b\[[0-9;]*m//g' "$1" |
    grep -E '(^| )(FAIL|FAILED|Failed|failed|✘|×|Timeout|timed out|Error:)' |
    grep -v -E 'act\(|^ *✓' | awk '!seen[$0]++' | tail -n 15
}

suite() {
  local name=$1 limit=$2
  shift 2
  local log="$logs/$((passed + ${#failed[@]} + 1))-${name//[^A-Za-z]/-}.log"
  echo
  echo "=== $name"
  local start=$SECONDS
  if timeout -k 15 "$limit" "$@" 2>&1 | tee "$log"; then
    passed=$((passed + 1))
    echo "=== $name: passed in $((SECONDS - start)) s"
  else
    local status=${PIPESTATUS[0]}
    failed+=("$name")
    ((status == 124)) && echo "=== $name: stopped at its limit of $limit s"
    echo "=== $name: FAILED after $((SECONDS - start)) s"
    digests+=("--- $name (full log: $log)"$'\n'"$(failure_digest "$log")")
  fi
}

suite "UI rules and views (Vitest)" 600 bash -c 'cd ui && npx vitest run'
suite "C++ unit tests" 900 ctest --test-dir build -L unit --output-on-failure -j 2
suite "C++ unit tests under ASan and UBSan" 900 ctest --test-dir build/asan -L unit --output-on-failure -j 2
suite "Fuzzing (bounded)" 600 ctest --test-dir build/fuzz -L fuzz --output-on-failure
suite "Hub interoperability" 300 ctest --test-dir build -L interop --output-on-failure
suite "Desktop host GUI tests (Xvfb)" 900 ctest --test-dir build -L gui --output-on-failure
suite "End to end (Playwright, Chromium)" 1200 bash -c 'cd ui && npx playwright test'

echo
if ((${#failed[@]})); then
  printf '%s\n' "${digests[@]}"
  printf 'failed suite: %s\n' "${failed[@]}"
fi
echo "suites: $passed passed, ${#failed[@]} failed"
((${#failed[@]} == 0))
