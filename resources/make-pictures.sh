#!/usr/bin/env bash
# Draws the program's two pictures with ImageMagick (package imagemagick,
# fonts from fonts-liberation) and writes them next to this script:
#   globe.png   32 x 32, 256 colours: the window icon and the globe Image1
#   splash.png 468 x 414, 256 colours: the credit picture of the splash window
# The globe is drawn at 8 times its size and scaled down, so its edges are
# smooth; both are then reduced to an 8-bit palette (PNG8).
set -euo pipefail
cd "$(dirname "$0")"
fonts=/usr/share/fonts/truetype/liberation
bold=$fonts/LiberationSans-Bold.ttf
regular=$fonts/LiberationSans-Regular.ttf
italic=$fonts/LiberationSans-Italic.ttf
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A globe on a transparent 256 x 256 canvas: a shaded sea, three continents,
# the equator, two parallels and three meridians, a dark rim.
globe_big() {
  convert \
    \( -size 256x256 radial-gradient:'#7fc4ff'-'#0b3d91' -distort SRT '0.9 0 -30,-30' \) \
    \( -size 256x256 xc:black -fill white -draw 'circle 128,128 128,8' \) \
    -alpha off -compose CopyOpacity -composite -compose Over \
    -fill '#2e9e3a' -stroke '#1c6b25' -strokewidth 3 \
    -draw 'path "M 70,52 C 95,40 130,46 138,64 C 146,84 120,92 112,112 C 104,132 84,138 70,124 C 56,108 50,70 70,52 Z"' \
    -draw 'path "M 150,120 C 172,110 200,118 204,140 C 208,166 188,200 164,206 C 150,192 156,170 146,152 C 138,138 140,126 150,120 Z"' \
    -draw 'path "M 60,160 C 76,156 96,166 96,182 C 96,198 80,210 66,202 C 54,194 50,172 60,160 Z"' \
    -fill none -stroke '#d8ecff' -strokewidth 3 \
    -draw 'line 8,128 248,128' \
    -draw 'ellipse 128,128 112,34 0,360' \
    -draw 'ellipse 128,128 48,120 0,360' \
    -draw 'line 128,8 128,248' \
    -draw 'ellipse 128,128 88,120 0,360' \
    -stroke '#06214f' -strokewidth 8 -draw 'circle 128,128 128,10' \
    "$1"
}

globe_big "$work/globe-big.png"
convert "$work/globe-big.png" -resize 32x32 -colors 255 PNG8:globe.png

# The splash: a deep blue to teal backdrop, a large globe, the program's name
# and the credit lines. Everything that matters sits inside the left 450
# columns and the top 376 rows, the part the splash window shows.
convert "$work/globe-big.png" -resize 150x150 "$work/globe-150.png"
convert -size 468x414 gradient:'#0a1f5c'-'#12808a' \
  -fill '#ffffff22' -draw 'circle 380,60 380,-120' \
  -fill '#00000030' -draw 'rectangle 0,300 468,414' \
  "$work/globe-150.png" -geometry +24+30 -composite \
  -font "$bold" -fill '#ffe27a' -pointsize 30 -annotate +190+80 'Programa' \
  -font "$bold" -fill white -pointsize 22 -annotate +190+112 'para Control' \
  -annotate +190+140 'de Empleados' \
  -stroke '#ffe27a' -strokewidth 2 -draw 'line 190,158 420,158' -stroke none \
  -font "$italic" -fill '#cfe8ff' -pointsize 16 -annotate +190+184 'Programa de Orvandel' \
  -font "$regular" -fill white -pointsize 15 \
  -annotate +24+236 'Altas, listados, búsquedas, bajas y cambios' \
  -annotate +24+258 'de empleados, con su hoja de sueldo impresa.' \
  -font "$bold" -fill '#ffe27a' -pointsize 14 -annotate +24+330 'Hecho por el equipo de Empleados' \
  -font "$regular" -fill '#cfe8ff' -pointsize 13 -annotate +24+352 'Cree o abra un archivo en el menú Archivo' \
  -colors 256 PNG8:splash.png
