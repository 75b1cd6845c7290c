#!/usr/bin/env bash
# Runs every suite after `make build`: the fast ones first, then GUI and end to end.
# Each suite has its own time limit; a failing suite does not stop the others.
set -uo pipefail
cd "$(dirname "$0")/.."

# The end-to-end tests start the stand-in where the UI build expects the service.
export VT_E2E_ORIGIN=${API_ORIGIN:-http://127.0.0.1:5080}

passed=0
failed=()

suite() {
  local name=$1 limit=$2
  shift 2
  echo
  echo "=== $name"
  local start=$SECONDS
  if timeout -k 15 "$limit" "$@"; then
    passed=$((passed + 1))
    echo "=== $name: passed in $((SECONDS - start)) s"
  else
    failed+=("$name")
    echo "=== $name: FAILED after $((SECONDS - start)) s"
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
  printf 'failed suite: %s\n' "${failed[@]}"
fi
echo "suites: $passed passed, ${#failed[@]} failed"
((${#failed[@]} == 0))
