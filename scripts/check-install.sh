#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks what lands there: the
# desktop entry, the AppStream metainfo and the MIME type validate, and the
# installed programs work from the installed content alone, with the build
# folder moved out of the way.
# Usage: scripts/check-install.sh [BUILD_DIR]   (build/ unless told)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
prefix="$(mktemp -d)"
work="$(mktemp -d)"
hidden="$build.hidden-$$"
restore() {
  [[ -d "$hidden" ]] && mv "$hidden" "$build"
  rm -rf "$prefix" "$work"
}
trap restore EXIT

cmake --build "$build" --target fotoviramo fotoviramo-cli content packaging_files >/dev/null
cmake --install "$build" --prefix "$prefix" >/dev/null
share="$prefix/share"
id=ru.viramo.FotoViramo

echo "-- validating the desktop entry, the metainfo and the MIME type"
desktop-file-validate "$share/applications/$id.desktop"
appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml"
xmllint --noout "$share/mime/packages/$id.xml"
# The MIME database made from it says a .zrt is ours, and nothing was ignored.
notes="$(XDG_DATA_DIRS="$share:/usr/share" update-mime-database "$share/mime" 2>&1)"
[[ -z "$notes" ]] || { echo "$notes"; exit 1; }
grep -q "application/x-fotoviramo-project:\*\.zrt" "$share/mime/globs2"
for size in 16 22 24 32 48 64 128 256 512; do
  test -s "$share/icons/hicolor/${size}x${size}/apps/$id.png"
done
test -s "$share/icons/hicolor/scalable/apps/$id.svg"
test -s "$share/thumbnailers/fotoviramo.thumbnailer"
test -s "$share/man/man1/fotoviramo.1.gz" && test -s "$share/man/man1/fotoviramo-cli.1.gz"
bash -n "$share/bash-completion/completions/fotoviramo-cli"

echo "-- the installed programs with the build folder out of the way"
mv "$build" "$hidden"
cli="$prefix/bin/fotoviramo-cli"
version="$(sed -n 's/^project(FotoViramo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
[[ "$("$cli" --version)" == "fotoviramo-cli $version" ]]
[[ "$(QT_QPA_PLATFORM=offscreen "$prefix/bin/fotoviramo" --version)" == "fotoviramo $version" ]]
"$cli" card --template Town/02.jpg "$share/fotoviramo/Samples/sample.jpg" "$work/card.zrt"
"$cli" border --width 20 --ornament 5 "$work/card.zrt" "$work/bordered.jpg"
"$cli" thumbnail -s 256 "$work/card.zrt" "$work/thumb.png"
"$cli" info "$work/thumb.png" | grep -q "181 x 256 pixels"
echo "install check passed"
