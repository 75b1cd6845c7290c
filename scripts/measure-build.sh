#!/usr/bin/env bash
# Where the build time goes: from Ninja's log of each C++ tree, the time per target and the
# slowest compile units of the last build. Wall times: on a busy machine they stretch.
#   scripts/measure-build.sh [TREE...]     default: build build/asan build/fuzz
set -euo pipefail
cd "$(dirname "$0")/.."

trees=("$@")
((${#trees[@]})) || trees=(build build/asan build/fuzz)

for tree in "${trees[@]}"; do
  log=$tree/.ninja_log
  [[ -f $log ]] || { echo "$tree: no Ninja log (not built with Ninja yet)"; continue; }
  # Keep the newest entry of each output; a line is: start end mtime output hash (ms).
  awk -F'\t' 'NR > 1 { took[$4] = $2 - $1 }
    END { for (o in took) printf "%d\t%s\n", took[o], o }' "$log" >"$tree/.ninja_times"
  total=$(awk -F'\t' '{ s += $1 } END { printf "%.0f", s / 1000 }' "$tree/.ninja_times")
  echo "== $tree: $total s of compile and link jobs"
  echo "   per target:"
  awk -F'\t' '{ t = $2; sub(/\.dir\/.*/, "", t); sub(/.*CMakeFiles\//, "", t); s[t] += $1 }
    END { for (t in s) printf "%8.1f s  %s\n", s[t] / 1000, t }' "$tree/.ninja_times" | sort -rn | head -12
  echo "   slowest units:"
  sort -rn "$tree/.ninja_times" | head -12 | awk -F'\t' '{ printf "%8.1f s  %s\n", $1 / 1000, $2 }'
  rm -f "$tree/.ninja_times"
done
