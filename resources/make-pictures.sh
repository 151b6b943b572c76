#!/usr/bin/env bash
# Draws the program's two pictures with ImageMagick (package imagemagick,
# fonts from fonts-liberation) and writes them next to this script:
#   globe.png   32 x 32, 256 colours: the window icon and the globe Image1
#   splash.png 468 x 414, 256 colours: the credit picture of the splash window
#   splash@2x.png  the same at twice the size, for screens scaled up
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
# splash K FILE draws it at K times its size (every length times K), for
# screens scaled by K: splash.png at 1, splash@2x.png at 2.
splash() {
  local k=$1
  s() { local out=() n; for n in "$@"; do out+=($((n * k))); done; echo "${out[*]}"; }
  convert "$work/globe-big.png" -resize "$(s 150)x$(s 150)" "$work/globe-splash.png"
  convert -size "$(s 468)x$(s 414)" gradient:'#0a1f5c'-'#12808a' \
    -fill '#ffffff22' -draw "circle $(s 380),$(s 60) $(s 380),-$(s 120)" \
    -fill '#00000030' -draw "rectangle 0,$(s 300) $(s 468),$(s 414)" \
    "$work/globe-splash.png" -geometry "+$(s 24)+$(s 30)" -composite \
    -font "$bold" -fill '#ffe27a' -pointsize "$(s 30)" -annotate "+$(s 190)+$(s 80)" 'Programa' \
    -font "$bold" -fill white -pointsize "$(s 22)" -annotate "+$(s 190)+$(s 112)" 'para Control' \
    -annotate "+$(s 190)+$(s 140)" 'de Empleados' \
    -stroke '#ffe27a' -strokewidth "$(s 2)" -draw "line $(s 190),$(s 158) $(s 420),$(s 158)" -stroke none \
    -font "$italic" -fill '#cfe8ff' -pointsize "$(s 16)" -annotate "+$(s 190)+$(s 184)" 'Programa de Orvandel' \
    -font "$regular" -fill white -pointsize "$(s 15)" \
    -annotate "+$(s 24)+$(s 236)" 'Altas, listados, búsquedas, bajas y cambios' \
    -annotate "+$(s 24)+$(s 258)" 'de empleados, con su hoja de sueldo impresa.' \
    -font "$bold" -fill '#ffe27a' -pointsize "$(s 14)" -annotate "+$(s 24)+$(s 330)" 'Hecho por el equipo de Empleados' \
    -font "$regular" -fill '#cfe8ff' -pointsize "$(s 13)" -annotate "+$(s 24)+$(s 352)" 'Cree o abra un archivo en el menú Archivo' \
    -colors 256 "PNG8:$2"
}
splash 1 splash.png
splash 2 splash@2x.png
