#!/usr/bin/env bash
# Measures the whole saving road inside the real app on loopback (stand-in -> the page asks
# the host -> host download while writing and hashing, fsync, checksum list -> receipts) for 500 screenshots of
# 200 KiB and ten recordings of 50 MiB, against the host's own archive write of the same
# sizes in the same folder, measured in the same run. Prints the figures; checks nothing.
#   BUILD_DIR=build API_ORIGIN=http://127.0.0.1:5080 scripts/bench-archive-road.sh
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build}
origin=${API_ORIGIN:-http://127.0.0.1:5080}
bench="$build/bin/host_archive_bench"
service_bin=${VT_DEMO_SERVICE:-$build/bin/varnel-demo-service}
for f in "$bench" "$build/bin/varnelteam" "$service_bin"; do
  if [[ ! -x "$f" ]]; then
    echo "bench-archive-road: $f is missing; run 'make build'" >&2
    exit 1
  fi
done
# On the real disk beside the build, not a RAM-backed /tmp; the road and the host's own
# write use the same file system.
work=$(realpath -m "${BENCH_DIR:-$build/bench-archive-road}")
mkdir -p "$work"
echo "bench-archive-road: folder $work ($(df -h --output=source,fstype "$work" | tail -1 | tr -s ' ')), service $origin"

host_rate() {  # size in KiB -> "files_per_s mb_per_s" of the host's archive write
  local out
  out=$("$bench" --size_kib="$1" --dir="$work/host-write" --benchmark_repetitions=3 \
        --benchmark_enable_random_interleaving=true 2>&1)
  echo "$out" >&2
  grep '^size_kib=' <<<"$out" | awk '{
    for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
    printf "%s %s %s\n", v["archive_files_s"], v["archive_mib_s"] * 1.048576, v["fresh_copy_mib_s"] * 1.048576 }'
}

shots_kib=${ROAD_SCREENSHOT_KIB:-200}
rec_mib=${ROAD_RECORDING_MIB:-50}
echo
echo "--- host write alone: $shots_kib KiB"
read -r small_fps small_mbs _ < <(host_rate "$shots_kib")
echo "--- host write alone: $rec_mib MiB"
read -r large_fps large_mbs large_copy < <(host_rate $((rec_mib * 1024)))
rates=$(printf '{"small":{"filesPerSecond":%s,"mbPerSecond":%s},"large":{"filesPerSecond":%s,"mbPerSecond":%s}}' \
  "$small_fps" "$small_mbs" "$large_fps" "$large_mbs")

echo
echo "--- the road inside the app"
VARNELTEAM_BIN="$build/bin/varnelteam" VT_DEMO_SERVICE="$service_bin" \
VT_WM_CLOSE="$build/host/tests/gui/vt_wm_close" VT_E2E_ORIGIN="$origin" ROAD_HOST_RATES="$rates" \
  xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
  node host/bench/archive-road.mjs "$work/road" 2> >(grep -v -e '^dbus-daemon' -e 'SpiRegistry' >&2)

echo
echo "one copy of $rec_mib MiB into untouched memory on this machine: $large_copy MB/s;"
echo "the host downloads each body itself: it never crosses WebKit's fetch or its process boundary."
rm -rf "$work"
