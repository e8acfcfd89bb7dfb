#!/usr/bin/env bash
# fotoviramo-cli end to end: conversions through every format and the project,
# cards from the collage templates, and a one-line message with a non-zero
# status on errors.
set -u
# The messages below are pinned in English; the Russian ones are asked for by name.
export LC_ALL=C.UTF-8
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
  check "effect $e" "$cli" effect "$e" --amount 5 --seed 3 "$work/s.png" "$work/e-$e.png"
done
for f in color mona mod sepia mono sharpen blur brighten contrast; do
  check "filter $f" "$cli" filter "$f" --amount 3 "$work/s.png" "$work/f-$f.png"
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
# A device or a pipe named like a picture or a project is refused at once,
# unread, saying what it is: a link to /dev/zero would be read without end,
# and a pipe nobody writes to would keep the tool waiting.
for ext in jpg png heic zrt; do
  ln -s /dev/zero "$work/zero.$ext"
  mkfifo "$work/fifo.$ext"
  for name in zero fifo; do
    refuse "info of a $name named .$ext" timeout 10 "$cli" info "$work/$name.$ext"
    grep -q "$name.$ext: is a device or a pipe, not a plain file" "$work/err" ||
      { echo "FAIL: info of a $name named .$ext said: $(cat "$work/err")"; failures=$((failures + 1)); }
    refuse "thumbnail of a $name named .$ext" timeout 10 "$cli" thumbnail "$work/$name.$ext" "$work/x.png"
  done
done
[[ ! -e "$work/x.png" && ! -e "$work/x.ico" ]] || { echo "FAIL: a failed command left a file"; failures=$((failures + 1)); }

# Collage templates: the catalogue and cards from the templates the build puts
# beside the program.
bin=$(dirname "$cli")
check "templates" "$cli" templates
[[ $(grep -c '^[0-9] ' "$work/out") -eq 6 ]] || { echo "FAIL: templates does not list 6 categories"; failures=$((failures + 1)); }
grep -q '^    Town/02.jpg\( \|$\)' "$work/out" || { echo "FAIL: templates does not list Town/02.jpg"; failures=$((failures + 1)); }
check "card" "$cli" card --template Classic/01.jpg "$sample" "$work/card.jpg"
check "card info" "$cli" info "$work/card.jpg"
grep -q "2480 x 1754" "$work/out" || { echo "FAIL: card size: $(cat "$work/out")"; failures=$((failures + 1)); }
check "card as a project" "$cli" card --template Town/02.jpg --effect 3 --no-caption "$sample" "$work/card.zrt"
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
# A collage of two windows: the photographs go into them in order, a card per
# two photographs of a folder with --per-card 2.
cp "$bin/Mixes/Classic/01.jpg" "$work/content/Mixes/Misc/78.jpg"
cp "$bin/Mixes/Classic/Inmask/01.jpg" "$work/content/Mixes/Misc/inmask/78.jpg"
{ cat "$bin/Mixes/Classic/01.INI"; printf '\r\n[Frame2]\r\nx0=100\r\ny0=100\r\nx1=200\r\ny1=100\r\n'; } >"$work/content/Mixes/Misc/78.ini"
check "a collage of two photographs" "$cli" card --template Misc/78.jpg --content "$work/content" "$sample" "$work/s.png" \
  "$work/collage.zrt"
check "collage info" "$cli" info "$work/collage.zrt"
grep -q "3 layers" "$work/out" && grep -q "layer 0: 1600 x 1067 pixels at (.*), opacity 255, linear filter, scaled, cropped" "$work/out" ||
  { echo "FAIL: collage layers: $(cat "$work/out")"; failures=$((failures + 1)); }
refuse "three photographs for two windows" "$cli" card --template Misc/78.jpg --content "$work/content" "$sample" "$sample" \
  "$sample" "$work/x.jpg"
# Four windows: the photographs fill them in the order given.
cp "$bin/Mixes/Classic/01.jpg" "$work/content/Mixes/Misc/79.jpg"
cp "$bin/Mixes/Classic/Inmask/01.jpg" "$work/content/Mixes/Misc/inmask/79.jpg"
{ cat "$bin/Mixes/Classic/01.INI"
  printf '\r\n[Frame2]\r\nx0=50\r\ny0=50\r\nx1=300\r\ny1=200\r\n[Frame3]\r\nx0=2130\r\ny0=50\r\nx1=300\r\ny1=200\r\n'
  printf '[Frame4]\r\nx0=50\r\ny0=1500\r\nx1=300\r\ny1=200\r\n'; } >"$work/content/Mixes/Misc/79.ini"
convert_to() { "$cli" convert "$sample" "$1" >/dev/null 2>&1; }
for k in 2 3 4; do convert_to "$work/collage$k.png"; done
check "a collage of four photographs" "$cli" card --template Misc/79.jpg --content "$work/content" --no-caption \
  "$sample" "$work/collage2.png" "$work/collage3.png" "$work/collage4.png" "$work/four.zrt"
# The photographs go under the card, each later one below the ones before: the
# first three layers from the bottom are windows 4, 3 and 2.
"$cli" info "$work/four.zrt" | sed -nE 's/.*layer ([0-9]+): .* at \(([-0-9.e+]+), ([-0-9.e+]+), ([-0-9.e+]+), ([-0-9.e+]+)\).*/\1 \2 \3 \4 \5/p' |
  awk 'function near(a, b) { return a > b - 1 && a < b + 1 }
       { x[$1] = ($2 + $4) / 2; y[$1] = ($3 + $5) / 2; n++ }
       END { exit !(n == 5 && near(x[0], 200) && near(y[0], 1600) && near(x[1], 2280) && near(y[1], 150) &&
                    near(x[2], 200) && near(y[2], 150)) }' ||
  { echo "FAIL: four windows filled as: $("$cli" info "$work/four.zrt")"; failures=$((failures + 1)); }
mkdir -p "$work/three"
for n in 1 2 3; do cp "$sample" "$work/three/p$n.jpg"; done
check "--each --per-card 2" "$cli" card --template Misc/78.jpg --content "$work/content" --each "$work/three" \
  --out "$work/collages" --per-card 2
[[ -e "$work/collages/p1.jpg" && -e "$work/collages/p3.jpg" && ! -e "$work/collages/p2.jpg" ]] ||
  { echo "FAIL: --per-card 2 made: $(ls "$work/collages")"; failures=$((failures + 1)); }
# Each photograph's progress line says how it was stood upright: one taken
# sideways (EXIF orientation 6, the camera held turned) and --turn.
mkdir -p "$work/upright"
cp "$sample" "$work/upright/a.jpg"
{ printf '\xff\xd8\xff\xe1\x00\x22Exif\x00\x00MM\x00\x2a\x00\x00\x00\x08\x00\x01\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00\x00\x00\x00\x00'
  tail -c +3 "$sample"; } >"$work/upright/b.jpg"
check "--each tells the orientation fixes" "$cli" card --template Classic/01.jpg --each "$work/upright" --out "$work/upright-cards"
grep -qx "1/2 a.jpg" "$work/err" && grep -qx "2/2 b.jpg (turned 90° clockwise by its EXIF orientation)" "$work/err" ||
  { echo "FAIL: orientation fixes told as: $(cat "$work/err")"; failures=$((failures + 1)); }
check "--each with --turn tells it too" env LC_ALL=ru_RU.UTF-8 "$cli" card --template Classic/01.jpg --turn 180 \
  --each "$work/upright" --out "$work/upright-turned"
grep -qx "2/2 b.jpg (повёрнута на 90° по часовой стрелке по EXIF, повёрнута на 180° по часовой стрелке (--turn))" "$work/err" ||
  { echo "FAIL: orientation fixes in Russian told as: $(cat "$work/err")"; failures=$((failures + 1)); }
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
  grep -q "1754 x 2480" "$work/out" || { echo "FAIL: --each card $c: $(cat "$work/out")"; failures=$((failures + 1)); }
done
[[ ! -e "$work/cards/bad.jpg" && ! -e "$work/cards/notes.jpg" ]] || { echo "FAIL: --each wrote a card for a bad file"; failures=$((failures + 1)); }
# Outputs never replace the run's inputs, nor an existing file without --overwrite;
# a refused run writes nothing.
mkdir -p "$work/same"
cp "$sample" "$work/same/a.jpg"
cp "$work/s.png" "$work/same/b.jpg"
sum_before=$(cat "$work/same/"* | md5sum)
refuse "--each into its own folder" "$cli" card --template TV/04.jpg --each "$work/same" --out "$work/same"
refuse "--each into its own folder, --overwrite" "$cli" card --template TV/04.jpg --each "$work/same" --out "$work/same" --overwrite
total=$((total + 1))
[[ $(cat "$work/same/"* | md5sum) == "$sum_before" && $(ls "$work/same" | wc -l) -eq 2 ]] ||
  { echo "FAIL: --each into its own folder changed the photographs"; failures=$((failures + 1)); }
refuse "--each over existing cards" "$cli" card --template TV/04.jpg --each "$work/same" --out "$work/cards"
check "--each over existing cards, --overwrite" "$cli" card --template TV/04.jpg --each "$work/same" --out "$work/cards" --overwrite
refuse "convert onto its input" "$cli" convert "$work/same/a.jpg" "$work/same/a.jpg" --overwrite
refuse "convert over an existing file" "$cli" convert "$sample" "$work/same/b.jpg"
total=$((total + 1))
[[ $(cat "$work/same/"* | md5sum) == "$sum_before" ]] || { echo "FAIL: a refused convert changed a file"; failures=$((failures + 1)); }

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
refuse "a picture written to a folder's name" "$cli" convert "$sample" "$work/out.png/"
grep -q "folder" "$work/err" || { echo "FAIL: out.png/ blames: $(cat "$work/err")"; failures=$((failures + 1)); }
refuse "border without a band" "$cli" border --width 0 "$sample" "$work/x.png"
grep -q -- "--width" "$work/err" || { echo "FAIL: border --width 0 blames: $(cat "$work/err")"; failures=$((failures + 1)); }
check "a narrow band narrows the default contour" "$cli" border --width 2 "$sample" "$work/b2.png"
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

# A class's cards: each photograph's own caption from --names or its file name,
# placed where asked; the caption layer's place and width read back from the project.
caption_layer() {  # project -> "left top right bottom" of its topmost layer
  "$cli" info "$1" | tail -n 1 | sed -E 's/.*at \(([-0-9.e+]+), ([-0-9.e+]+), ([-0-9.e+]+), ([-0-9.e+]+)\).*/\1 \2 \3 \4/'
}
printf 'pupil.jpg,Маша\n"pupil2.jpg","Александра Петровна, 5 «Б»"\n' >"$work/names.csv"
cp "$sample" "$work/pupil.jpg"
cp "$sample" "$work/pupil2.jpg"
check "caption from --names" "$cli" card --template Открытки/01.jpg --caption '{name}' --names "$work/names.csv" \
  --caption-place bottom "$work/pupil.jpg" "$work/n1.zrt"
check "a longer caption from --names" "$cli" card --template cards/01.jpg --caption '{name}' --names "$work/names.csv" \
  --caption-place 50%,10% "$work/pupil2.jpg" "$work/n2.zrt"
check "a caption at X,Y in pixels" "$cli" card --template Cards/01.jpg --caption '{n}. {name}' --caption-place 300,200 \
  "$work/pupil.jpg" "$work/n3.zrt"
read -r l1 t1 r1 b1 <<<"$(caption_layer "$work/n1.zrt")"
read -r l2 t2 r2 b2 <<<"$(caption_layer "$work/n2.zrt")"
read -r l3 t3 r3 b3 <<<"$(caption_layer "$work/n3.zrt")"
awk -v t1="$t1" -v b1="$b1" -v t2="$t2" -v b2="$b2" -v w1="$(awk "BEGIN{print $r1-$l1}")" -v w2="$(awk "BEGIN{print $r2-$l2}")" \
  -v x3="$(awk "BEGIN{print ($l3+$r3)/2}")" -v y3="$(awk "BEGIN{print ($t3+$b3)/2}")" \
  'BEGIN { exit !(t1 > 1800 && (t2 + b2) / 2 > 200 && (t2 + b2) / 2 < 300 && w2 > 2 * w1 && x3 > 299 && x3 < 301 && y3 > 199 && y3 < 201) }' ||
  { echo "FAIL: captions placed at $t1..$b1 (bottom), $t2..$b2 (10 %), ($l3, $t3, $r3, $b3) (300,200); widths $l1..$r1 and $l2..$r2"; failures=$((failures + 1)); }
# A card that suggests its words gets them as a caption, in the room it keeps
# for them; --caption puts other words there, --no-caption leaves them off.
worded=$(grep -l '^\[Caption\]' "$bin"/Mixes/Cards/*.INI | head -n 1)
worded_card="Cards/$(basename "$worded" .INI).jpg"
box_x=$(tr -d '\r' <"$worded" | awk -F= '$1 == "X" { x = $2 } $1 == "W" { w = $2 } END { print x + w / 2 }')
box_y=$(tr -d '\r' <"$worded" | awk -F= '$1 == "Y" { y = $2 } $1 == "H" { h = $2 } END { print y + h / 2 }')
check "a card with its own words" "$cli" card --template "$worded_card" "$sample" "$work/w1.zrt"
check "a card with other words" "$cli" card --template "$worded_card" --caption 'С праздником,\nМаша!' "$sample" "$work/w2.zrt"
check "a card without words" "$cli" card --template "$worded_card" --no-caption "$sample" "$work/w3.zrt"
layers() { "$cli" info "$1" | grep -c ' at ('; }
for w in w1 w2; do
  read -r l t r b <<<"$(caption_layer "$work/$w.zrt")"
  awk -v l="$l" -v t="$t" -v r="$r" -v b="$b" -v x="$box_x" -v y="$box_y" \
    'BEGIN { exit !((l + r) / 2 > x - 1 && (l + r) / 2 < x + 1 && (t + b) / 2 > y - 1 && (t + b) / 2 < y + 1) }' ||
    { echo "FAIL: $w's words at ($l, $t, $r, $b), not round ($box_x, $box_y)"; failures=$((failures + 1)); }
done
[[ $(layers "$work/w1.zrt") -eq $(($(layers "$work/w3.zrt") + 1)) ]] ||
  { echo "FAIL: --no-caption left $(layers "$work/w3.zrt") layers against $(layers "$work/w1.zrt")"; failures=$((failures + 1)); }
check "templates shows a card's words" "$cli" templates
grep -q "^    $worded_card  «" "$work/out" || { echo "FAIL: templates shows no words for $worded_card"; failures=$((failures + 1)); }
grep -q "^    Misc/78.jpg.*\[windows: 2\]" <("$cli" templates --content "$work/content") ||
  { echo "FAIL: templates shows no windows for the collage"; failures=$((failures + 1)); }
refuse "--no-caption with a caption" "$cli" card --template "$worded_card" --no-caption --caption a "$sample" "$work/x.jpg"
refuse "--names without {name}" "$cli" card --template Cards/01.jpg --caption 'Привет' --names "$work/names.csv" "$sample" "$work/x.jpg"
refuse "a bad caption place" "$cli" card --template Cards/01.jpg --caption a --caption-place 120%,5 "$sample" "$work/x.jpg"
printf 'just one field\n' >"$work/bad.csv"
refuse "a names file without texts" "$cli" card --template Cards/01.jpg --caption '{name}' --names "$work/bad.csv" "$sample" "$work/x.jpg"
refuse "an unknown category lists the others" "$cli" card --template Письма/01.jpg "$sample" "$work/x.jpg"
grep -q "Cards (Открытки)" "$work/err" || { echo "FAIL: unknown category said: $(cat "$work/err")"; failures=$((failures + 1)); }
[[ ! -e "$work/x.jpg" ]] || { echo "FAIL: a refused card left a file"; failures=$((failures + 1)); }
# Turning a photograph taken sideways, alone and on its way into a card.
check "turn 90" "$cli" turn 90 "$sample" "$work/turned.png"
check "info of the turned picture" "$cli" info "$work/turned.png"
grep -q "1067 x 1600" "$work/out" || { echo "FAIL: turn 90 gave $(cat "$work/out")"; failures=$((failures + 1)); }
refuse "turn by 45" "$cli" turn 45 "$sample" "$work/x.png"
check "card with a turned photograph" "$cli" card --template Cards/01.jpg --turn 270 "$sample" "$work/turned.jpg"
# Each command says how it is used, on standard output, with success.
for c in convert render effect filter turn thumbnail info templates card template border perspective print; do
  check "$c --help" "$cli" "$c" --help
  grep -q "fotoviramo-cli $c" "$work/out" || { echo "FAIL: $c --help said: $(head -c 200 "$work/out")"; failures=$((failures + 1)); }
done
# The lists of formats the build writes into the manual pages, the desktop
# entry and the completion come from the codec table: every extension read is there.
check "formats read" "$cli" --formats read
grep -q "^GIF, JPEG, .* HEIF, AVIF and WebP$" "$work/out" || { echo "FAIL: formats read: $(cat "$work/out")"; failures=$((failures + 1)); }
check "formats as MIME types" "$cli" --formats mime
grep -q "image/heif;.*image/webp;" "$work/out" || { echo "FAIL: MIME types: $(cat "$work/out")"; failures=$((failures + 1)); }
check "extensions for the completion" "$cli" --formats extensions
for e in jpg JPEG heic hif HIF webp emf; do
  grep -q "\(^\||\)$e\(|\|$\)" "$work/out" || { echo "FAIL: extension $e not among $(cat "$work/out")"; failures=$((failures + 1)); }
done
refuse "formats of an unknown kind" "$cli" --formats colours

# Messages in the user's language: Russian under a Russian locale, English otherwise.
says() {  # locale, expected text, command...
  local locale="$1" expected="$2"
  shift 2
  total=$((total + 1))
  LC_ALL="$locale" "$@" >"$work/out" 2>"$work/err"
  grep -qF "$expected" "$work/err" || { echo "FAIL: under $locale $* said: $(cat "$work/err")"; failures=$((failures + 1)); }
}
says ru_RU.UTF-8 "неизвестная команда frob" "$cli" frob
says C.UTF-8 "unknown command frob" "$cli" frob
says ru_RU.UTF-8 "Файл «$work/nothere.jpg» не найден." "$cli" info "$work/nothere.jpg"
says C.UTF-8 "cannot open" "$cli" info "$work/nothere.jpg"
says ru_RU.UTF-8 "результат заменил бы исходный файл" "$cli" convert "$sample" "$sample"
says ru_RU.UTF-8 "нет такой категории шаблонов; категории: Classic" "$cli" card --template Письма/01.jpg "$sample" "$work/x.jpg"

# Printing to a PDF: the page rendered back at 60 dots per inch (a tenth of the
# 600 the page is laid out at), a pixel where the picture lies and one outside.
le32() {  # a 32-bit little-endian number as four bytes
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"
}
# 400 x 300 red: an 8-bit BMP whose one palette colour is red and every pixel index 0.
{ printf 'BM'; le32 120058; le32 0; le32 58; le32 40; le32 400; le32 300; printf '\x01\x00\x08\x00'
  le32 0; le32 120000; le32 2835; le32 2835; le32 1; le32 0; printf '\x00\x00\xff\x00'; head -c 120000 /dev/zero
} >"$work/red.bmp"
check "red picture for printing" "$cli" info "$work/red.bmp"
grep -q "400 x 300" "$work/out" || { echo "FAIL: red picture: $(cat "$work/out")"; failures=$((failures + 1)); }
pdfpixel() {  # pdf x y -> rrggbb of that pixel at 60 dpi
  pdftoppm -r 60 -x "$2" -y "$3" -W 1 -H 1 "$1" | tail -c 3 | od -An -tx1 | tr -d ' \n'
}
expect_pixel() {  # what pdf x y rrggbb: the pixel near that colour
  total=$((total + 1))
  local got
  got=$(pdfpixel "$2" "$3" "$4")
  local close=${#got}
  [[ $close -eq 6 ]] && for i in 0 2 4; do  # each channel within 8 of the colour wanted
    local d=$((16#${got:i:2} - 16#${5:i:2}))
    ((d > 8 || d < -8)) && close=0
  done
  [[ $close -eq 6 ]] || { echo "FAIL: $1: pixel ($3, $4) is $got, not $5"; failures=$((failures + 1)); }
}
check "print original" "$cli" print "$work/red.bmp" --pdf "$work/orig.pdf"
grep -q "399 x 300 dots at (2280, 3358) on a page of 4961 x 7016 dots" "$work/out" ||
  { echo "FAIL: print original placement: $(cat "$work/out")"; failures=$((failures + 1)); }
check "print fit on Letter" "$cli" print "$work/red.bmp" --pdf "$work/fit.pdf" --mode fit --paper Letter
check "print fill, A5 landscape" "$cli" print "$work/p.zrt" --pdf "$work/fill.pdf" --mode fill --paper A5 --landscape
grep -q "on a page of 4961 x 3496 dots" "$work/out" || { echo "FAIL: A5 landscape: $(cat "$work/out")"; failures=$((failures + 1)); }
refuse "print without --pdf" "$cli" print "$work/red.bmp"
refuse "print in an unknown mode" "$cli" print "$work/red.bmp" --pdf "$work/x.pdf" --mode huge
refuse "print on unknown paper" "$cli" print "$work/red.bmp" --pdf "$work/x.pdf" --paper A3
[[ ! -e "$work/x.pdf" ]] || { echo "FAIL: a refused print left a file"; failures=$((failures + 1)); }
if command -v pdftoppm >/dev/null; then
  # Original: about 400 x 300 dots (the fields round it to 399 x 300) in the middle of A4,
  # 40 x 30 pixels round (248, 351).
  expect_pixel "original, middle" "$work/orig.pdf" 248 351 ff0000
  expect_pixel "original, beside" "$work/orig.pdf" 200 351 ffffff
  # Fit on Letter (510 x 660): 4:3 across the page inside its 10-pixel margins, in the
  # middle of it (rows 146 to 514).
  expect_pixel "fit, inside" "$work/fit.pdf" 255 330 ff0000
  expect_pixel "fit, above" "$work/fit.pdf" 255 130 ffffff
  expect_pixel "fit, below" "$work/fit.pdf" 255 530 ffffff
  expect_pixel "fit, margin" "$work/fit.pdf" 5 330 ffffff
  expect_pixel "fit, margin right" "$work/fit.pdf" 505 330 ffffff
  # Fill of the photograph's project: something that is not paper in the middle, paper in the margin.
  total=$((total + 1))
  [[ $(pdfpixel "$work/fill.pdf" 248 175) != ffffff ]] || { echo "FAIL: fill shows no picture"; failures=$((failures + 1)); }
  expect_pixel "fill, margin" "$work/fill.pdf" 4 4 ffffff
else
  echo "pdftoppm is not installed: the printed pages are not rendered back"
fi

# A class of 25: one PDF of a page a picture, in the order a file manager
# shows the names (p2 before p10), from a folder or from files named. Picture n
# is 40 + n pixels wide, so the pictures stored tell the order of the pages.
palette_bmp() {  # width height -> an 8-bit BMP of one colour (blue) on stdout
  local row=$((($1 + 3) / 4 * 4))
  { printf 'BM'; le32 $((58 + row * $2)); le32 0; le32 58; le32 40; le32 "$1"; le32 "$2"; printf '\x01\x00\x08\x00'
    le32 0; le32 $((row * $2)); le32 2835; le32 2835; le32 1; le32 0; printf '\xff\x00\x00\x00'
    head -c $((row * $2)) /dev/zero; }
}
mkdir -p "$work/class"
for n in $(seq 1 25); do palette_bmp $((40 + n)) 30 >"$work/class/p$n.bmp"; done
printf 'notes' >"$work/class/notes.txt"
pages_in() {  # pdf -> one line "WIDTH" per picture stored, in page order
  pdfimages -list "$1" | awk 'NR > 2 { print $4 }' | tr '\n' ' '
}
order="$(seq 41 65 | tr '\n' ' ')"
check "print --each a class of 25" "$cli" print --each "$work/class" --pdf "$work/class.pdf" --mode fit --paper A5 --landscape
check "print 25 files named" "$cli" print "$work/class/"p*.bmp --pdf "$work/files.pdf" --paper 10x15
if command -v pdfinfo >/dev/null; then
  total=$((total + 1))
  info=$(pdfinfo -f 1 -l 25 "$work/class.pdf")
  if ! grep -q "^Pages: *25$" <<<"$info" || [[ $(grep -c "^Page *[0-9]* size: *595.276 x 419.528 pts" <<<"$info") -ne 25 ]]; then
    echo "FAIL: 25 A5 landscape pages:"; echo "$info"; failures=$((failures + 1))
  fi
  total=$((total + 1))
  info=$(pdfinfo -f 1 -l 25 "$work/files.pdf")
  if ! grep -q "^Pages: *25$" <<<"$info" || [[ $(grep -c "^Page *[0-9]* size: *283.465 x 425.197 pts" <<<"$info") -ne 25 ]]; then
    echo "FAIL: 25 pages of 10 x 15:"; echo "$info"; failures=$((failures + 1))
  fi
  for pdf in class files; do
    total=$((total + 1))
    [[ "$(pages_in "$work/$pdf.pdf")" == "$order" ]] ||
      { echo "FAIL: $pdf.pdf pages in the order $(pages_in "$work/$pdf.pdf")"; failures=$((failures + 1)); }
  done
else
  echo "pdfinfo is not installed: the pages of the class are not counted"
fi
sum_before=$(md5sum <"$work/class.pdf")
refuse "print over an existing PDF" "$cli" print --each "$work/class" --pdf "$work/class.pdf"
refuse "print onto an input" "$cli" print "$work/class/p1.bmp" "$work/class/p2.bmp" --pdf "$work/class/p2.bmp" --overwrite
refuse "print --each with files too" "$cli" print --each "$work/class" "$work/red.bmp" --pdf "$work/x.pdf"
refuse "print --each of a folder without pictures" "$cli" print --each "$work/content" --pdf "$work/x.pdf"
total=$((total + 1))
[[ $(md5sum <"$work/class.pdf") == "$sum_before" && $(md5sum <"$work/class/p2.bmp") == $(palette_bmp 42 30 | md5sum) &&
  ! -e "$work/x.pdf" ]] || { echo "FAIL: a refused print changed a file"; failures=$((failures + 1)); }
check "print over an existing PDF, --overwrite" "$cli" print --each "$work/class" --pdf "$work/class.pdf" --overwrite
# A file that cannot be read is named; the others are printed, and the run fails.
printf 'not a picture' >"$work/class/p7b.bmp"
total=$((total + 1))
if "$cli" print --each "$work/class" --pdf "$work/damaged.pdf" >"$work/out" 2>"$work/err"; then
  echo "FAIL: print with a damaged picture succeeded"; failures=$((failures + 1))
elif ! grep -q "p7b.bmp" "$work/err" || ! grep -q "1 of 26 files could not be printed" "$work/err" ||
  { command -v pdfinfo >/dev/null && ! pdfinfo "$work/damaged.pdf" | grep -q "^Pages: *25$"; }; then
  echo "FAIL: print with a damaged picture:"; cat "$work/err"; failures=$((failures + 1))
fi
rm "$work/class/p7b.bmp"

# Thumbnails: the longer side as asked, never enlarged, always PNG.
check "thumbnail of a card project" "$cli" thumbnail -s 256 "$work/card.zrt" "$work/thumb.png"
check "thumbnail info" "$cli" info "$work/thumb.png"
grep -q "PNG picture, 181 x 256 pixels" "$work/out" || { echo "FAIL: thumbnail size: $(cat "$work/out")"; failures=$((failures + 1)); }
check "thumbnail of a picture, not enlarged" "$cli" thumbnail -s 4000 "$work/s.png" "$work/big-thumb.png"
check "thumbnail not enlarged info" "$cli" info "$work/big-thumb.png"
grep -q "1600 x 1067 pixels" "$work/out" || { echo "FAIL: enlarged thumbnail: $(cat "$work/out")"; failures=$((failures + 1)); }
refuse "thumbnail of size 0" "$cli" thumbnail -s 0 "$work/card.zrt" "$work/t0.png"
refuse "thumbnail of a missing project" "$cli" thumbnail "$work/missing.zrt" "$work/t1.png"
# A thumbnail never goes over its input, nor over a file that exists without --overwrite.
cp "$work/card.zrt" "$work/keep.zrt"
cp "$work/s.png" "$work/keep.png"
ln -s keep.zrt "$work/keep-link.png"
refuse "thumbnail over its own project" "$cli" thumbnail -s 256 "$work/keep.zrt" "$work/keep.zrt"
refuse "thumbnail over its own picture" "$cli" thumbnail "$work/keep.png" "$work/keep.png"
refuse "thumbnail over its project through a link" "$cli" thumbnail --overwrite "$work/keep.zrt" "$work/keep-link.png"
refuse "thumbnail over its project even with --overwrite" "$cli" thumbnail --overwrite "$work/keep.zrt" "$work/./keep.zrt"
refuse "thumbnail over an existing file" "$cli" thumbnail "$work/card.zrt" "$work/keep.png"
total=$((total + 1))
cmp -s "$work/card.zrt" "$work/keep.zrt" && cmp -s "$work/s.png" "$work/keep.png" && [[ -L "$work/keep-link.png" ]] ||
  { echo "FAIL: a refused thumbnail changed a file"; failures=$((failures + 1)); }
check "thumbnail over an existing file with --overwrite" "$cli" thumbnail --overwrite "$work/card.zrt" "$work/keep.png"
# As a file manager calls it through the thumbnailer entry: into a path of its
# own, fresh (GNOME's sandbox) or made empty beforehand (others).
entry=$(sed -n 's/^Exec=//p' "$(dirname "$0")/../../packaging/fotoviramo.thumbnailer")
thumbnailer() {  # IN OUT
  local word args=()
  for word in $entry; do
    case $word in
      fotoviramo-cli) args+=("$cli") ;;
      %s) args+=(128) ;;
      %i) args+=("$1") ;;
      %o) args+=("$2") ;;
      *) args+=("$word") ;;
    esac
  done
  "${args[@]}"
}
mkdir "$work/fm"
check "thumbnailer entry, fresh output" thumbnailer "$work/card.zrt" "$work/fm/fresh.png"
: >"$work/fm/made-empty.png"
check "thumbnailer entry, output made empty" thumbnailer "$work/card.zrt" "$work/fm/made-empty.png"
for f in fresh made-empty; do
  check "thumbnailer entry, $f: info" "$cli" info "$work/fm/$f.png"
  grep -q "PNG picture, 91 x 128 pixels" "$work/out" || { echo "FAIL: thumbnailer $f: $(cat "$work/out")"; failures=$((failures + 1)); }
done
refuse "thumbnailer entry over its input" thumbnailer "$work/keep.zrt" "$work/keep.zrt"
check "version" "$cli" --version
grep -q "^fotoviramo-cli [0-9][0-9.]*$" "$work/out" || { echo "FAIL: version: $(cat "$work/out")"; failures=$((failures + 1)); }

# Templates of one's own: a 400 x 300 card (32-bit BMP with alpha) whose
# 200 x 140 window is transparent, added, used for a card and removed again.
opaque() { for ((i = 0; i < $1; i++)); do printf '\xa0\x50\x20\xff'; done; }
clear_px() { head -c $(($1 * 4)) /dev/zero; }
{ printf 'BM'; le32 480054; le32 0; le32 54; le32 40; le32 400; le32 300; printf '\x01\x00\x20\x00'
  le32 0; le32 480000; le32 2835; le32 2835; le32 0; le32 0
  full=$(opaque 400 | od -An -v -tx1 | tr -d ' \n' | sed 's/../\\x&/g')
  for ((r = 0; r < 300; r++)); do
    if ((r < 80 || r >= 220)); then printf "$full"; else opaque 100; clear_px 200; opaque 100; fi
  done
} >"$work/own.bmp"
export XDG_DATA_HOME="$work/data"
check "template add" "$cli" template add "$work/own.bmp" --category Classic --name mine
grep -q "window 200 x 140 at 100, 80" "$work/out" || { echo "FAIL: template add said: $(cat "$work/out")"; failures=$((failures + 1)); }
for f in Classic/mine.jpg Classic/mine.INI Classic/Inmask/mine.jpg; do
  [[ -f "$work/data/fotoviramo/Mixes/$f" ]] || { echo "FAIL: template add wrote no $f"; failures=$((failures + 1)); }
done
check "templates lists one's own" "$cli" templates
grep -q '^    Classic/mine.jpg$' "$work/out" || { echo "FAIL: own template not listed"; failures=$((failures + 1)); }
check "card from one's own template" "$cli" card --template Classic/mine.jpg "$sample" "$work/mine.bmp"
bmp_pixel() {  # BMP x y -> rrggbb
  local at bpp w h row p
  at=$(od -An -tu4 -j10 -N4 "$1" | tr -d ' '); bpp=$(od -An -tu2 -j28 -N2 "$1" | tr -d ' ')
  w=$(od -An -tu4 -j18 -N4 "$1" | tr -d ' '); h=$(od -An -tu4 -j22 -N4 "$1" | tr -d ' ')
  row=$(((w * bpp / 8 + 3) / 4 * 4)); p=$((at + (h - 1 - $3) * row + $2 * bpp / 8))
  od -An -tx1 -j$p -N3 "$1" | awk '{print $3 $2 $1}'
}
near_colour() {  # rrggbb rrggbb: each channel within 12
  local i d
  for i in 0 2 4; do d=$((16#${1:i:2} - 16#${2:i:2})); ((d > 12 || d < -12)) && return 1; done
  return 0
}
total=$((total + 2))
near_colour "$(bmp_pixel "$work/mine.bmp" 20 20)" 2050a0 ||
  { echo "FAIL: own card: the card is $(bmp_pixel "$work/mine.bmp" 20 20) outside the window"; failures=$((failures + 1)); }
! near_colour "$(bmp_pixel "$work/mine.bmp" 200 150)" 2050a0 && ! near_colour "$(bmp_pixel "$work/mine.bmp" 200 150)" ffffff ||
  { echo "FAIL: own card: no photograph in the window"; failures=$((failures + 1)); }
refuse "template add under a taken name" "$cli" template add "$work/own.bmp" --category Classic --name mine
refuse "template add without a window" "$cli" template add "$sample" --category TV
[[ ! -e "$work/data/fotoviramo/Mixes/TV" ]] || { echo "FAIL: a refused template left files"; failures=$((failures + 1)); }
refuse "template add to an unknown category" "$cli" template add "$work/own.bmp" --category Nope
refuse "template remove of a shipped one" "$cli" template remove Classic/01.jpg
[[ -f "$bin/Mixes/Classic/01.jpg" ]] || { echo "FAIL: a shipped template was removed"; failures=$((failures + 1)); }
# Only a template's name: never its description or in-mask alone, never another letter case.
for name in Classic/mine.INI Classic/Inmask/mine.jpg Classic/MINE.jpg Classic/mine.jp Mine.jpg TV/mine.jpg; do
  refuse "template remove $name" "$cli" template remove "$name"
  grep -q "CATEGORY/NAME or CATEGORY/NAME.jpg.*yours: Classic/mine.jpg" "$work/err" ||
    { echo "FAIL: template remove $name said: $(cat "$work/err")"; failures=$((failures + 1)); }
done
[[ $(find "$work/data/fotoviramo/Mixes/Classic" -type f | wc -l) -eq 3 ]] ||
  { echo "FAIL: a refused template remove removed files"; failures=$((failures + 1)); }
check "template remove by its name alone" "$cli" template remove Classic/mine
[[ -z $(find "$work/data/fotoviramo/Mixes/Classic" -type f) ]] || { echo "FAIL: template remove left files"; failures=$((failures + 1)); }
check "template add again" "$cli" template add "$work/own.bmp" --category Classic --name mine
check "template remove" "$cli" template remove Classic/mine.jpg
[[ -z $(find "$work/data/fotoviramo/Mixes/Classic" -type f) ]] || { echo "FAIL: template remove left files"; failures=$((failures + 1)); }
unset XDG_DATA_HOME

# Without HOME and without a home in the password database (a user id nobody
# has), nothing of the user's is written anywhere, /tmp included, and it says why.
if [[ $(id -u) -eq 0 ]] && command -v setpriv >/dev/null; then
  shared=$(mktemp -d)
  chmod 755 "$shared"
  cp "$work/own.bmp" "$shared/"
  chmod 644 "$shared/own.bmp"
  refuse "template add without a home" env -u HOME -u XDG_DATA_HOME setpriv --reuid 54321 --regid 54321 --clear-groups \
    "$cli" template add "$shared/own.bmp" --category Classic
  grep -q "no home folder" "$work/err" || { echo "FAIL: template add without a home said: $(cat "$work/err")"; failures=$((failures + 1)); }
  [[ ! -e /tmp/.local/share/fotoviramo ]] || { echo "FAIL: templates went to /tmp"; failures=$((failures + 1)); }
  rm -rf "$shared"
fi

echo "$(( total - failures )) passed, $failures failed"
[[ $failures -eq 0 ]]
