#!/usr/bin/env bash
# Remakes the help's pictures (content/Help/img/): the screenshots, taken by
# the program itself on a virtual display, and the example cards, made by
# fotoviramo-cli from the shipped templates; then the README's pictures
# (docs/screenshot.png and docs/screenshots/: the first start, a card made
# from a photograph, a caption in each special font).
# Usage: scripts/screenshots.sh BUILD_DIR [SHOT.png...]
#        scripts/screenshots.sh BUILD_DIR --docs     (the README's pictures only)
# BUILD_DIR must hold a build with the editor (target fotoviramo-shots). The
# photograph is the sample the build draws. Name shots to remake only those
# (the example cards and the README's pictures are then left alone).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:?usage: scripts/screenshots.sh BUILD_DIR [SHOT.png...]}" && pwd)"
shift
cmake --build "$build" --target fotoviramo-shots fotoviramo-cli content >/dev/null
bin="$build/bin"
out="$here/content/Help/img"
mkdir -p "$out"
# A fixed folder: the window's status bar shows the photograph's path, and the
# pictures should not change from one run to the next for that alone.
work="${TMPDIR:-/tmp}/fotoviramo-help"
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
# The photograph under a name a user might give it: the window shows its path.
mkdir -p "$work/Изображения"
photo="$work/Изображения/Озеро.jpg"
cp "$bin/Samples/sample.jpg" "$photo"

docs_only=0
if [[ "${1:-}" == "--docs" ]]; then docs_only=1; shift; fi

if [[ $# -eq 0 && $docs_only -eq 0 ]]; then
  # The example cards: NAME TEMPLATE [card options], then the extra steps below.
  cards=(
    "example-classic Classic/03.jpg"
    "example-tv TV/04.jpg"
    "example-town Town/02.jpg"
    "example-heart Cards/04.jpg"
    "example-misc Misc/02.jpg"
    "example-modern Custom/03.jpg"
    "example-sepia Classic/04.jpg --effect 3"
    "example-mono Cards/03.jpg --effect 1"
    "example-border Town/04.jpg"
  )
  for line in "${cards[@]}"; do
    read -r name template options <<<"$line"
    # shellcheck disable=SC2086  # the options are separate words
    "$bin/fotoviramo-cli" card --template "$template" ${options:-} "$photo" "$work/$name.png"
  done
  "$bin/fotoviramo-cli" border --width 36 --contour 4 --ornament 12 "$work/example-border.png" "$work/bordered.png"
  mv "$work/bordered.png" "$work/example-border.png"
  "$bin/fotoviramo-cli" card --template Classic/01.jpg --caption 'Летний вечер\nна озере' --font Comfortaa \
    --size 44 --colour '#FFFFFF' "$photo" "$work/example-caption.png"
  QT_QPA_PLATFORM=offscreen "$bin/fotoviramo-shots" --scale 400 "$out" "$work"/example-*.png
fi

# Settings of a developer's own runs stay out of the pictures. The window's
# status bar shows the photograph's full path: where unprivileged mount
# namespaces are allowed, the program runs in one with the photograph in a
# home folder a user would have, so no temporary path shows in the pictures.
home_path="/home/anna/Изображения/Озеро.jpg"
private_home=0
if [[ "$here" != /home/* && "$build" != /home/* && "$work" != /home/* ]] &&
    unshare -rm true 2>/dev/null; then
  private_home=1
fi
shoot() {
  local run=(env XDG_CONFIG_HOME="$work" XDG_CACHE_HOME="$work" LANG=ru_RU.UTF-8
    xvfb-run -a -s "-screen 0 1920x1080x24" "$bin/fotoviramo-shots")
  if [[ $private_home -eq 1 ]]; then
    # shellcheck disable=SC2016  # expanded by the inner shell
    unshare -rm bash -c 'mount -t tmpfs tmpfs /home && mkdir -p "$(dirname "$2")" && cp "$1" "$2" &&
      shift 2 && HOME=/home/anna exec "$@"' _ "$photo" "$home_path" "${run[@]}" "${@//"$photo"/$home_path}"
  else
    "${run[@]}" "$@"
  fi
}
if [[ $docs_only -eq 0 ]]; then shoot "$out" "$photo" "$@"; fi
if [[ $# -eq 0 ]]; then shoot --docs "$here/docs" "$photo"; fi
