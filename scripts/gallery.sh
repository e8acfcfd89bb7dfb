#!/usr/bin/env bash
# Builds the content and draws its contact sheets into docs/gallery/: every
# template as a card with the sample photograph, the decorations on a dark and a
# light card, the ornaments as border bands, the perspective illustrations and
# the category pictures.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target content content_gallery
mkdir -p docs/gallery
build/tools/contentgen/templategen gallery build/bin docs/gallery
