#!/usr/bin/env bash
# The Screenshots page with one employee's 2,600 screenshots: a day of 500 opened to its first
# 100 thumbnails drawn, and the page's heap and live object URLs over 20 page turns.
set -euo pipefail
cd "$(dirname "$0")/../ui"
node e2e/measure-screenshots.mjs
