#!/usr/bin/env bash
# Builds the Debian package fotoviramo_VERSION_ARCH.deb with CPack and checks
# it with lintian. The package lands in the build folder.
# Usage: scripts/package.sh [BUILD_DIR]   (build-package/ unless told; an
#        existing build folder such as build/ is reused as it is)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --package
build="${1:-build-package}"
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  # Built as Debian builds its packages: fortified, with the relocations read-only.
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVIRAMO_BUILD_TESTS=OFF -DVIRAMO_BUILD_BENCH=OFF \
    -DCMAKE_C_FLAGS="-D_FORTIFY_SOURCE=2 -fstack-protector-strong" \
    -DCMAKE_CXX_FLAGS="-D_FORTIFY_SOURCE=2 -fstack-protector-strong" \
    -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro,-z,now" >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target fotoviramo fotoviramo-cli content packaging_files
(cd "$build" && rm -f fotoviramo_*.deb && cpack -G DEB >/dev/null)
deb="$(ls "$build"/fotoviramo_*.deb)"
echo "== $deb"
lintian --fail-on error "$deb"
echo "Install it with: sudo apt-get install ./$deb"
