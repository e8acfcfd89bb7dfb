#!/usr/bin/env bash
# Sets up, builds and starts the editor on the bundled sample photograph.
# Only the editor and its content are built, not the tests or benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh --target fotoviramo content
exec build/bin/fotoviramo "${@:-build/bin/Samples/sample.jpg}"
