#!/usr/bin/env bash
# Configures and builds into build/ (Release): everything, or only the targets
# named after --target. Other arguments go to cmake's configuration.
# Usage: scripts/build.sh [CMAKE_OPTION...] [--target TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
options=()
targets=()
while [[ $# -gt 0 ]]; do
  if [[ $1 == --target ]]; then
    shift
    targets+=("$@")
    break
  fi
  options+=("$1")
  shift
done
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "${options[@]}" >/dev/null
cmake --build build -j "$(nproc)" ${targets[@]:+--target "${targets[@]}"}
