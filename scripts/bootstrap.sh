#!/usr/bin/env bash
# Installs what the project needs on a Debian 12 machine. Safe to run again:
# it only calls apt-get or npm when something is missing or out of date.
set -euo pipefail
cd "$(dirname "$0")/.."

debian_packages=(
  # toolchain and test frameworks
  g++ make cmake ninja-build pkg-config git ca-certificates curl ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-19 libclang-rt-19-dev            # libFuzzer targets (g++ has no -fsanitize=fuzzer)
  clang-format-19                        # the C++ house style (make format)
  # desktop host
  libgtk-3-dev libwebkit2gtk-4.1-dev libayatana-appindicator3-dev zlib1g-dev
  libssl-dev
  # the host saves media straight from the service: libcurl over OpenSSL, as on Windows
  libcurl4-openssl-dev
  # stand-in service
  libboost1.81-dev nlohmann-json3-dev
  # daily time limits end at midnight US Eastern: zone rules from the system's tz database
  libhowardhinnant-date-dev tzdata
  # the stand-in's media: JPEG screenshots, H.264/MP4 recordings encoded at build time
  # (openh264enc is in plugins-bad; avdec_h264 in libav decodes them in the tests)
  libjpeg62-turbo-dev gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  gstreamer1.0-plugins-bad gstreamer1.0-libav
  # the stand-in's agents stream live over WebRTC: webrtcbin (plugins-bad, built against its
  # headers), ICE (nice), x264enc (ugly)
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev libgstreamer-plugins-bad1.0-dev
  gstreamer1.0-nice gstreamer1.0-plugins-ugly
  # GUI and end-to-end tests
  xvfb xauth xdotool dbus webkit2gtk-driver chromium fonts-dejavu-core
  nodejs
)

missing=()
for p in "${debian_packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "bootstrap: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm comes with Debian's nodejs on some images and separately on others.
if ! command -v npm >/dev/null 2>&1; then
  apt-get install -y -qq --no-install-recommends npm
fi

# One npm project: the user interface, whose packages the node-based tests share.
stamp=ui/node_modules/.package-lock.json
if [[ ! -f "$stamp" || ui/package-lock.json -nt "$stamp" ]]; then
  echo "bootstrap: npm ci in ui/"
  (cd ui && npm ci --no-audit --no-fund --loglevel=error)
fi
