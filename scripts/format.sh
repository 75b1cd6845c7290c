#!/usr/bin/env bash
# Formats the tracked sources in the house style: clang-format for C++, prettier for the UI.
# `--check` changes nothing and fails when a file is not formatted.
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
[[ "${1:-}" == "--check" ]] && check=1

mapfile -t cxx < <(git ls-files '*.cpp' '*.hpp' '*.h')
if ((check)); then
  clang-format-19 --dry-run -Werror "${cxx[@]}"
  (cd ui && npx prettier --check --log-level warn .)
else
  clang-format-19 -i "${cxx[@]}"
  (cd ui && npx prettier --write --log-level warn .)
fi
