#!/bin/sh
# Draws the pictures built into the window designs, and the program icons.
# Needs ImageMagick 6 (convert), python3 (to pack the icons) and the DejaVu fonts. Run from anywhere:
#   artwork/draw_artwork.sh
# The results are committed; run this again only to change the artwork.
set -eu

out=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bold=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
condensed=/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf

band_top='#89A4C9'
band_bottom='#4E71A3'
body='#FEFEFE'
frame='#9C9C9C'
shadow='#3A3A3A'
tab_light='#C5D3E7'

# A GIF89a of one frame whose colour table has all 256 entries: the picture's
# own colours stay exact, unused entries are filled with other colours.
write_gif() {  # source.png target.gif
    n=$(convert "$1" -alpha off -unique-colors -format '%w' info:)
    if [ "$n" -gt 256 ]; then
        convert "$1" -alpha off +dither -colors 256 "$work/q.png"
        set -- "$work/q.png" "$2"
        n=$(convert "$1" -unique-colors -format '%w' info:)
    fi
    convert "$1" -alpha off -unique-colors "$work/own.png"
    # Fillers (2, g, 1) for g = 0, 1, ... do not occur in the drawings.
    convert "$work/own.png" \
        \( -size "$((256 - n))x1" gradient:'#020001-#02FF01' \) +append "$work/palette.png"
    if [ "$(convert "$work/palette.png" -unique-colors -format '%w' info:)" -ne 256 ]; then
        echo "palette of $2 is not 256 distinct colours" >&2
        exit 1
    fi
    convert "$1" -alpha off +dither -remap "$work/palette.png" "$2"
}

# The broadcaster's figure: a head over rounded shoulders.
figure() {  # x y colour  (top-left of a 9 x 13 box)
    x=$1; y=$2
    printf "fill %s circle %d,%d %d,%d roundrectangle %d,%d %d,%d 3,3" \
        "$3" $((x + 4)) $((y + 2)) $((x + 4)) $((y + 4)) \
        $((x)) $((y + 6)) $((x + 8)) $((y + 13))
}

# The card artwork with a body of the given height: black tab row, raised tab,
# band with the two marks, white body in a grey frame with a shadow line.
card_art() {  # height target.png
    h=$1
    convert -size "470x$h" xc:black +antialias \
        \( -size 470x18 gradient:"$band_top-$band_bottom" \) -geometry +0+12 -composite \
        -fill "$band_top" -draw "polygon 0,0 96,0 107,11 0,11" \
        -fill "$tab_light" -draw "line 0,0 96,0" -draw "line 0,0 0,11" \
        -draw "$(figure 8 14 white)" \
        -fill white -font "$bold" -pointsize 11 -annotate +21+26 'K TV' \
        -fill white -font "$condensed" -pointsize 11 -annotate +386+26 'korvana.si' \
        -fill white -draw "rectangle 374,16 379,25" \
        -fill "$body" -draw "rectangle 0,30 469,$((h - 1))" \
        -fill "$frame" -draw "line 0,30 0,$((h - 2))" -draw "line 469,30 469,$((h - 2))" \
        -draw "line 0,$((h - 2)) 469,$((h - 2))" \
        -fill "$shadow" -draw "line 0,$((h - 1)) 469,$((h - 1))" \
        "$2"
}

card_art 180 "$work/card.png"
write_gif "$work/card.png" "$out/card.gif"
card_art 105 "$work/loading.png"
write_gif "$work/loading.png" "$out/loading.gif"

# The portal's logo: figure and name in white on blue, beside the brand mark
# in black on white.
convert -size 78x22 xc:white +antialias \
    -fill "$band_bottom" -draw "rectangle 0,0 47,21" \
    -draw "$(figure 4 4 white)" \
    -fill white -font "$bold" -pointsize 11 -annotate +16+15 'K TV' \
    -fill black -draw "rectangle 52,4 54,17" \
    -font "$bold" -pointsize 11 -annotate +57+15 'k' \
    -fill "$frame" -draw "line 48,0 48,21" \
    "$work/logo.png"
write_gif "$work/logo.png" "$out/logo.gif"

# The offline panel: red, the logo near the top, two lines of large white letters.
convert -size 145x109 xc:'#D64A52' \
    "$work/logo.png" -geometry +33+8 -composite \
    -fill white -font "$bold" -pointsize 17 -gravity north \
    -annotate +0+40 'ni povezave' -annotate +0+64 'z internetom' \
    "$work/offline.png"
write_gif "$work/offline.png" "$out/offline.gif"

# The emblem: the figure as a dark blue silhouette on a light blue-green ground,
# a 24-bit uncompressed bitmap.
convert -size 28x26 xc:'#A9D6CF' \
    -fill '#1C3766' -draw "circle 14,7 14,12" \
    -draw "roundrectangle 5,14 23,30 6,6" \
    -alpha off -type TrueColor -compress None "BMP3:$out/emblem.bmp"

# 16-colour icons use the classic 16-colour palette; pack_ico.py writes the
# 4-bit images with their transparency masks.
convert -size 16x1 xc:black \
    -fill '#800000' -draw 'point 1,0' -fill '#008000' -draw 'point 2,0' \
    -fill '#808000' -draw 'point 3,0' -fill '#000080' -draw 'point 4,0' \
    -fill '#800080' -draw 'point 5,0' -fill '#008080' -draw 'point 6,0' \
    -fill '#C0C0C0' -draw 'point 7,0' -fill '#808080' -draw 'point 8,0' \
    -fill '#FF0000' -draw 'point 9,0' -fill '#00FF00' -draw 'point 10,0' \
    -fill '#FFFF00' -draw 'point 11,0' -fill '#0000FF' -draw 'point 12,0' \
    -fill '#FF00FF' -draw 'point 13,0' -fill '#00FFFF' -draw 'point 14,0' \
    -fill '#FFFFFF' -draw 'point 15,0' "$work/vga16.png"

# Snaps a drawing to the 16 colours and to fully opaque or fully transparent.
icon16() {  # name (reads $work/name.png, writes $work/name-q.png and .rgba)
    convert "$work/$1.png" -alpha extract -threshold 50% "$work/$1-mask.png"
    convert "$work/$1.png" -background black -alpha remove +dither \
        -remap "$work/vga16.png" "$work/$1-rgb.png"
    convert "$work/$1-rgb.png" "$work/$1-mask.png" -alpha off \
        -compose CopyOpacity -composite -strip "PNG32:$work/$1-q.png"
    convert "$work/$1-q.png" -depth 8 "rgba:$work/$1.rgba"
}

# The computer: a monitor whose screen shows two small windows, on a case.
convert -size 32x32 xc:none +antialias \
    -fill '#C0C0C0' -stroke black -draw "rectangle 3,1 28,21" \
    -fill '#008080' -stroke none -draw "rectangle 5,3 26,18" \
    -fill white -stroke black -draw "rectangle 7,5 17,12" \
    -fill '#000080' -stroke none -draw "rectangle 8,6 16,7" \
    -fill white -stroke black -draw "rectangle 13,10 24,17" \
    -fill '#000080' -stroke none -draw "rectangle 14,11 23,12" \
    -fill '#808080' -stroke black -draw "rectangle 12,22 19,24" \
    -fill '#C0C0C0' -stroke black -draw "rectangle 2,24 29,30" \
    -stroke none -fill '#00FF00' -draw "rectangle 24,27 26,27" \
    -fill '#808080' -draw "rectangle 5,27 15,27" \
    "$work/computer32.png"
convert -size 16x16 xc:none +antialias \
    -fill '#C0C0C0' -stroke black -draw "rectangle 1,0 14,10" \
    -fill '#008080' -stroke none -draw "rectangle 2,1 13,9" \
    -fill white -draw "rectangle 3,2 8,5" -draw "rectangle 7,5 12,8" \
    -fill '#000080' -draw "rectangle 3,2 8,2" -draw "rectangle 7,5 12,5" \
    -fill '#808080' -draw "rectangle 6,11 9,11" \
    -fill '#C0C0C0' -stroke black -draw "rectangle 1,12 14,15" \
    -stroke none -fill '#00FF00' -draw "point 12,14" \
    "$work/computer16.png"

# The settings program: a grey pen-like bar with a white arrow pointer.
convert -size 32x32 xc:none +antialias \
    -fill '#808080' -stroke black -draw "polygon 4,25 18,11 22,15 8,29" \
    -fill '#C0C0C0' -stroke none -draw "polygon 6,25 18,13 19,14 7,26" \
    -fill black -draw "polygon 4,25 8,29 1,31" \
    -fill white -stroke black \
    -draw "polygon 17,2 17,19 21,15 24,22 26,21 23,14 28,14" \
    "$work/settings32.png"
convert -size 16x16 xc:none +antialias \
    -fill '#808080' -stroke black -draw "polygon 2,12 9,5 11,7 4,14" \
    -fill black -stroke none -draw "polygon 2,12 4,14 0,15" \
    -fill white -stroke black -draw "polygon 8,0 8,9 10,7 12,11 13,10 11,7 14,7" \
    "$work/settings16.png"

for name in computer settings; do
    icon16 "${name}32"
    icon16 "${name}16"
    python3 "$out/pack_ico.py" "$out/$name.ico" \
        "32:$work/${name}32.rgba" "16:$work/${name}16.rgba"
done

# Exports for the desktop menu (stripped of time stamps, so a redraw is byte-identical).
cp "$work/settings32-q.png" "$out/vitrasolset-32.png"
cp "$work/settings16-q.png" "$out/vitrasolset-16.png"
cp "$work/computer32-q.png" "$out/vitrasol-32.png"
cp "$work/computer16-q.png" "$out/vitrasol-16.png"
