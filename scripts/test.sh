#!/usr/bin/env bash
# Installs what is missing, builds, and runs every suite: the fast ones first, then GUI and
# end to end. Each step has its own time limit (the budget in README.md); a failing suite does
# not stop the others. The run ends with each step's time and the names of what failed.
#   scripts/test.sh          everything (`make test`, `.ci/run`)
#   scripts/test.sh --fast   the developer's loop: the main tree, Vitest and the C++ unit tests
set -uo pipefail
cd "$(dirname "$0")/.."

fast=false
[[ "${1:-}" == "--fast" ]] && fast=true

# The end-to-end tests start the stand-in where the UI build expects the service.
export VT_E2E_ORIGIN=${API_ORIGIN:-http://127.0.0.1:5080}
# Under this runner a missing prerequisite (the stand-in, root for the full-disk cases) fails
# the test that needs it instead of skipping it.
export VT_REQUIRE_ALL=1

passed=0
failed=()
digests=()
summary=()
logs=build/test-logs
mkdir -p "$logs"
run_start=$SECONDS

# The lines of a suite's log that name what failed, without colours, so that
# the end of a long run (often all a CI page shows) says which tests broke.
failure_digest() {
  sed -e 's/\x1b\[[0-9;]*m//g' "$1" |
    grep -E '(^| )(FAIL|FAILED|Failed|failed|✘|×|Timeout|timed out|Error:|error:)' |
    grep -v -E 'act\(|^ *✓' | awk '!seen[$0]++' | tail -n 15
}

# step KIND NAME LIMIT COMMAND...: KIND is "build" (a failure ends the run: nothing after it
# can be tested) or "suite".
step() {
  local kind=$1 name=$2 limit=$3
  shift 3
  local log="$logs/$((${#summary[@]} + 1))-${name//[^A-Za-z]/-}.log"
  echo
  echo "=== $name"
  local start=$SECONDS
  if timeout -k 15 "$limit" "$@" 2>&1 | tee "$log"; then
    local took=$((SECONDS - start))
    [[ $kind == suite ]] && passed=$((passed + 1))
    summary+=("$(printf '  %-44s %6d s  %s' "$name" "$took" "passed")")
    echo "=== $name: passed in $took s"
    return 0
  fi
  local status=${PIPESTATUS[0]} took=$((SECONDS - start))
  ((status == 124)) && echo "=== $name: stopped at its limit of $limit s"
  echo "=== $name: FAILED after $took s"
  summary+=("$(printf '  %-44s %6d s  %s' "$name" "$took" "FAILED")")
  failed+=("$name")
  digests+=("--- $name (full log: $log)"$'\n'"$(failure_digest "$log")")
  return 1
}

finish() {
  echo
  echo "=== time per step (budget in README.md)"
  printf '%s\n' "${summary[@]}"
  printf '  %-44s %6d s\n' "total" "$((SECONDS - run_start))"
  if ((${#failed[@]})); then
    echo
    printf '%s\n' "${digests[@]}"
    printf 'failed: %s\n' "${failed[@]}"
  fi
  echo "suites: $passed passed, ${#failed[@]} failed"
  ((${#failed[@]} == 0))
  exit
}

step build "Install what is missing" 1800 scripts/bootstrap.sh || finish
step build "Build: UI and main tree" 1800 make --no-print-directory build || finish
if $fast; then
  step suite "UI rules and views (Vitest)" 300 bash -c 'cd ui && npx vitest run'
  step suite "C++ unit tests" 300 ctest --test-dir build -L unit --output-on-failure -j 2
  finish
fi
step build "Build: sanitizer tree" 1200 make --no-print-directory build-asan || finish
step build "Build: fuzz tree (clang)" 1200 make --no-print-directory build-fuzz || finish

step suite "UI import direction and lint (ESLint)" 120 bash -c 'cd ui && npm run --silent lint'
step suite "Formatting (clang-format, prettier)" 120 scripts/format.sh --check
step suite "UI rules and views (Vitest)" 600 bash -c 'cd ui && npx vitest run'
step suite "C++ unit tests" 900 ctest --test-dir build -L unit --output-on-failure -j 2
step suite "C++ unit tests under ASan and UBSan" 900 ctest --test-dir build/asan -L unit --output-on-failure -j 2
step suite "Fuzzing (bounded)" 600 ctest --test-dir build/fuzz -L fuzz --output-on-failure
step suite "Hub interoperability" 300 ctest --test-dir build -L interop --output-on-failure
step suite "Desktop host GUI tests (Xvfb)" 900 ctest --test-dir build -L gui --output-on-failure -j 2
step suite "End to end (Playwright, Chromium)" 1200 bash -c 'cd ui && npx playwright test'
finish
