#!/usr/bin/env bash
# Measures archive_write_file against a plain write + fsync + read + SHA-256 of the same
# bytes (bodies of 1, 64 and 512 MiB), and the peak memory of one archive write in a fresh
# process per size; checking saved copies against a plain read and hash of the same files;
# then the longest stall of the window's main loop while the page writes
# a 50 MiB file through the real window (under Xvfb). Prints the figures; checks nothing.
#   BUILD_DIR=build scripts/bench-host-archive.sh
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build}
bench="$build/bin/host_archive_bench"
if [[ ! -x "$bench" ]]; then
  echo "bench-host-archive: $bench is missing; run 'make build' (or cmake --build $build --target host_archive_bench)" >&2
  exit 1
fi
# On the real disk beside the build, not a RAM-backed /tmp.
work=${BENCH_DIR:-$build/bench-host-archive}
echo "bench-host-archive: folder $work ($(df -h --output=source,fstype "${work%/*}" 2>/dev/null | tail -1 | tr -s ' '))"

summary=()
for size in 1 64 512; do
  echo
  echo "--- body of $size MiB: throughput"
  out=$("$bench" --size_mib="$size" --dir="$work" --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true 2>&1)
  echo "$out"
  ratio_line=$(grep '^size_mib=' <<<"$out" || true)
  mem_line=$("$bench" --size_mib="$size" --dir="$work" --memory)
  echo "--- body of $size MiB: peak memory of one write in a fresh process"
  echo "$mem_line"
  summary+=("$ratio_line $(sed 's/^size_mib=[0-9]* //' <<<"$mem_line")")
done

echo
echo "=== summary (goal: ratio >= 0.9; peak RSS <= body + 16 MiB = over_body_kib <= 16384)"
for line in "${summary[@]}"; do
  awk '{
    for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
    printf "%4d MiB: archive %8.1f MiB/s, plain %8.1f MiB/s, ratio %.3f; peak RSS %d KiB = body + %d KiB\n",
      v["size_mib"], v["archive_mib_s"], v["plain_mib_s"], v["ratio"], v["peak_rss_kib"], v["over_body_kib"]
  }' <<<"$line"
done

echo
echo "--- checking saved copies against a plain read and SHA-256 of the same files (goal: ratio >= 0.8)"
verify_bench="$build/bin/host_verify_bench"
if [[ -x "$verify_bench" ]]; then
  "$verify_bench" --files=10 --size_kib=51200 --dir="$work/verify"
  "$verify_bench" --files=500 --size_kib=200 --dir="$work/verify"
else
  echo "bench-host-archive: $verify_bench is missing; run 'make build'"
fi

echo
echo "--- the window while the page writes 50 MiB files (goal: longest main-loop stall < 50 ms)"
stall_bench="$build/bin/host_bridge_stall_bench"
if [[ ! -x "$stall_bench" ]]; then
  echo "bench-host-archive: $stall_bench is missing (a build without the GTK backend); skipped"
  exit 0
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
  xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- \
  "$stall_bench" --size_mib=50 --writes="${STALL_WRITES:-10}" --dir="$work/stall" 2>/dev/null
rm -rf "$work/stall"
