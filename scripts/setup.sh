#!/usr/bin/env bash
# Installs the Debian packages the build needs; does nothing when they are all present.
# libheif-examples (heif-enc, heif-convert), webp (cwebp) and libavif-bin (avifenc)
# make the HEIF, WebP and AVIF pictures the tests read.
# Usage: scripts/setup.sh [--fuzz] [--bench] [--package]
#   --fuzz adds clang for the fuzz targets; --bench adds libvips and the libjpeg-turbo
#   tools that bench/compare_vips measures us against, img2pdf that bench/compare_print
#   measures us against, and valgrind for bench_counts;
#   --package adds what scripts/package.sh needs to build and check the Debian package.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config git
  zlib1g-dev libpng-dev libjpeg62-turbo-dev libgif-dev libtiff-dev
  libheif-dev libdav1d-dev libde265-dev libwebp-dev liblcms2-dev
  libheif-examples webp libavif-bin
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev fonts-dejavu-core
  librsvg2-bin fonts-liberation2 fonts-lobster fonts-comfortaa fonts-oldstandard fonts-open-sans fonts-paratype
  # The caption editor's special fonts: free families with Cyrillic letters that stand in
  # for the named ones (handwriting, script, old Slavonic, capitals, display).
  fonts-sjfonts fonts-uralic fonts-triod-postnaja fonts-bebas-neue fonts-le-murmure
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  poppler-utils
  # Printing through a real queue: a CUPS server the tests start, its PDF printer.
  cups-daemon cups-client printer-driver-cups-pdf
  # scripts/check-format.sh: the layout of changed lines.
  clang-format
  desktop-file-utils appstream libxml2-utils shared-mime-info
)
for option in "$@"; do
  case "$option" in
    --fuzz) packages+=(clang libclang-rt-14-dev) ;;
    --bench) packages+=(libvips-tools libjpeg-turbo-progs img2pdf valgrind) ;;
    --package) packages+=(dpkg-dev fakeroot file lintian) ;;
    *) echo "unknown option $option" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
