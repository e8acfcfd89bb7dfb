#!/usr/bin/env bash
# Sets up, builds and runs every test. The print test through a real queue
# (ui_CupsPrintTest) starts a CUPS server of its own with Debian's PDF printer
# (tests/ui/cups_print.sh); it needs root, and in CI it must not be skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)"
