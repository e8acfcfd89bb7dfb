#!/usr/bin/env bash
# fotoviramo-cli end to end: conversions through every format and the project,
# cards from the collage templates, and a one-line message with a non-zero
# status on errors.
set -u
cli="$1"
sample="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
total=0
check() {  # description, command...
  total=$((total + 1))
  local what="$1"
  shift
  if ! "$@" >"$work/out" 2>"$work/err"; then
    echo "FAIL: $what"
    cat "$work/err"
    failures=$((failures + 1))
  fi
}
refuse() {  # description, command... : must fail with exactly one line on stderr
  total=$((total + 1))
  local what="$1"
  shift
  if "$@" >"$work/out" 2>"$work/err"; then
    echo "FAIL: $what succeeded"
    failures=$((failures + 1))
  elif [[ $(wc -l <"$work/err") -ne 1 ]]; then
    echo "FAIL: $what did not say one line:"
    cat "$work/err"
    failures=$((failures + 1))
  fi
}

for ext in bmp png jpg gif tif; do
  check "convert to $ext" "$cli" convert "$sample" "$work/s.$ext"
  check "info of $ext" "$cli" info "$work/s.$ext"
  grep -q "1600 x 1067" "$work/out" || { echo "FAIL: info of $ext: $(cat "$work/out")"; failures=$((failures + 1)); }
done
check "gif with 16 colours" "$cli" convert "$sample" "$work/g16.gif" --gif-bits 4
check "jpeg at quality 5" "$cli" convert "$sample" "$work/q5.jpg" --quality 5
[[ $(stat -c %s "$work/q5.jpg") -lt $(stat -c %s "$work/s.jpg") ]] || { echo "FAIL: quality 5 is not smaller"; failures=$((failures + 1)); }
check "picture to project" "$cli" convert "$work/s.png" "$work/p.zrt"
check "project info" "$cli" info "$work/p.zrt"
grep -q "project, canvas 1600 x 1067 pixels, 0 layers" "$work/out" || { echo "FAIL: project info: $(cat "$work/out")"; failures=$((failures + 1)); }
check "render project" "$cli" render "$work/p.zrt" "$work/r.png"
cmp -s <("$cli" info "$work/r.png" | cut -d: -f2) <("$cli" info "$work/s.png" | cut -d: -f2) || { echo "FAIL: render differs"; failures=$((failures + 1)); }

for e in spray textur invert mosa emboss ripple_7 ripple_12 ripple_24 wave post; do
  check "effect $e" "$cli" effect "$e" --amount 5 --seed 3 "$work/s.png" "$work/e.png"
done
for f in color mona mod sepia mono sharpen blur brighten contrast; do
  check "filter $f" "$cli" filter "$f" --amount 3 "$work/s.png" "$work/f.png"
done
check "invert once" "$cli" effect invert "$work/s.png" "$work/i1.png"
check "invert twice" "$cli" effect invert "$work/i1.png" "$work/i2.png"
cmp -s "$work/s.png" "$work/i2.png" || { echo "FAIL: inverting twice changed the picture"; failures=$((failures + 1)); }
refuse "unknown effect" "$cli" effect nosuch "$work/s.png" "$work/x.png"
refuse "sharpening strength out of range" "$cli" filter sharpen --amount 9 "$work/s.png" "$work/x.png"
refuse "missing input" "$cli" convert "$work/none.jpg" "$work/x.png"
refuse "unsupported output" "$cli" convert "$sample" "$work/x.ico"
refuse "bad quality" "$cli" convert "$sample" "$work/x.jpg" --quality 0
refuse "render of a picture" "$cli" render "$sample" "$work/x.png"
printf 'not a picture' >"$work/bad.png"
refuse "damaged picture" "$cli" info "$work/bad.png"
refuse "unknown command" "$cli" frobnicate
[[ ! -e "$work/x.png" && ! -e "$work/x.ico" ]] || { echo "FAIL: a failed command left a file"; failures=$((failures + 1)); }

# Collage templates: the catalogue and cards from the templates the build puts
# beside the program.
bin=$(dirname "$cli")
check "templates" "$cli" templates
[[ $(grep -c '^[0-9] ' "$work/out") -eq 6 ]] || { echo "FAIL: templates does not list 6 categories"; failures=$((failures + 1)); }
grep -q '^    Town/02.jpg$' "$work/out" || { echo "FAIL: templates does not list Town/02.jpg"; failures=$((failures + 1)); }
check "card" "$cli" card --template Classic/01.jpg "$sample" "$work/card.jpg"
check "card info" "$cli" info "$work/card.jpg"
grep -q "1200 x 900" "$work/out" || { echo "FAIL: card size: $(cat "$work/out")"; failures=$((failures + 1)); }
check "card as a project" "$cli" card --template Town/02.jpg --effect 3 "$sample" "$work/card.zrt"
check "card project info" "$cli" info "$work/card.zrt"
grep -q "2 layers" "$work/out" || { echo "FAIL: card project: $(cat "$work/out")"; failures=$((failures + 1)); }
refuse "card from an unknown template" "$cli" card --template Classic/none.jpg "$sample" "$work/x.jpg"
refuse "card with an effect out of range" "$cli" card --template Classic/01.jpg --effect 4 "$sample" "$work/x.jpg"
# A template of our own under --content.
mkdir -p "$work/content/Mixes/Misc/inmask"
cp "$bin/Mixes/Classic/01.jpg" "$work/content/Mixes/Misc/77.jpg"
cp "$bin/Mixes/Classic/Inmask/01.jpg" "$work/content/Mixes/Misc/inmask/77.jpg"
cp "$bin/Mixes/Classic/01.INI" "$work/content/Mixes/Misc/77.ini"
check "templates with --content" "$cli" templates --content "$work/content"
grep -q '^    Misc/77.jpg$' "$work/out" || { echo "FAIL: --content template not listed"; failures=$((failures + 1)); }
check "card with --content" "$cli" card --template Misc/77.jpg --content "$work/content" "$sample" "$work/own.jpg"
# A folder of photographs, one of them damaged: the others are made, the run fails.
mkdir -p "$work/photos"
cp "$sample" "$work/photos/a.jpg"
cp "$work/s.png" "$work/photos/b.png"
printf 'not a picture' >"$work/photos/bad.jpg"
printf 'notes' >"$work/photos/notes.txt"
total=$((total + 1))
if "$cli" card --template TV/04.jpg --each "$work/photos" --out "$work/cards" >"$work/out" 2>"$work/err"; then
  echo "FAIL: --each with a damaged photograph succeeded"
  failures=$((failures + 1))
elif ! grep -q "bad.jpg" "$work/err" || ! grep -q "^3/3 " "$work/err"; then
  echo "FAIL: --each did not name the damaged photograph or count to 3:"
  cat "$work/err"
  failures=$((failures + 1))
fi
for c in a b; do
  check "--each card $c" "$cli" info "$work/cards/$c.jpg"
  grep -q "1200 x 900" "$work/out" || { echo "FAIL: --each card $c: $(cat "$work/out")"; failures=$((failures + 1)); }
done
[[ ! -e "$work/cards/bad.jpg" && ! -e "$work/cards/notes.jpg" ]] || { echo "FAIL: --each wrote a card for a bad file"; failures=$((failures + 1)); }

# Borders and the ready perspectives, on the canvas.
check "border with the defaults" "$cli" border "$sample" "$work/b.png"
check "border info" "$cli" info "$work/b.png"
grep -q "1640 x 1107" "$work/out" || { echo "FAIL: border size: $(cat "$work/out")"; failures=$((failures + 1)); }
check "border with an ornament" "$cli" border --width 30 --contour 0 --ornament 19 "$work/s.png" "$work/b19.png"
check "border on a project" "$cli" border --width 10 --colour '#FF8000' --contour-colour '#000000' "$work/p.zrt" "$work/b.zrt"
check "bordered project info" "$cli" info "$work/b.zrt"
grep -q "canvas 1620 x 1087 pixels" "$work/out" || { echo "FAIL: bordered project: $(cat "$work/out")"; failures=$((failures + 1)); }
refuse "border with a bad colour" "$cli" border --colour red "$sample" "$work/x.png"
refuse "border with a contour wider than the band" "$cli" border --width 4 --contour 5 "$sample" "$work/x.png"
check "perspective 3 rounded" "$cli" perspective --preset 3 --round "$sample" "$work/p3.png"
check "perspective info" "$cli" info "$work/p3.png"
grep -q "1600 x 1067" "$work/out" || { echo "FAIL: perspective size: $(cat "$work/out")"; failures=$((failures + 1)); }
refuse "perspective without a preset" "$cli" perspective "$sample" "$work/x.png"
refuse "perspective preset out of range" "$cli" perspective --preset 8 "$sample" "$work/x.png"
[[ ! -e "$work/x.png" ]] || { echo "FAIL: a refused border or perspective left a file"; failures=$((failures + 1)); }

# Captions on cards: a layer of their own in a project, flattened into a picture.
check "card with a caption as a project" "$cli" card --template Classic/01.jpg --caption 'С днём рождения!\nОт всей души' \
  --size 40 --colour '#C01020' --align centre "$sample" "$work/cap.zrt"
check "captioned project info" "$cli" info "$work/cap.zrt"
grep -q "3 layers" "$work/out" || { echo "FAIL: caption layer: $(cat "$work/out")"; failures=$((failures + 1)); }
check "card with a caption" "$cli" card --template Classic/01.jpg --caption 'Привет' "$sample" "$work/cap.jpg"
refuse "caption options without a caption" "$cli" card --template Classic/01.jpg --font Arial "$sample" "$work/x.jpg"
refuse "caption in a font not installed" "$cli" card --template Classic/01.jpg --caption a --font NoSuchFont "$sample" "$work/x.jpg"
refuse "caption with a bad alignment" "$cli" card --template Classic/01.jpg --caption a --align middle "$sample" "$work/x.jpg"

echo "$(( total - failures )) passed, $failures failed"
[[ $failures -eq 0 ]]
