#!/usr/bin/env bash
# Draws the program's icon for the desktop in the usual hicolor sizes, from
# the same globe as the window icon (resources/make-pictures.sh draws it at
# 256 x 256), and writes icons/<size>x<size>/empleados.png next to this script.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Only the globe's drawing is taken from the pictures script.
eval "$(sed -n '/^globe_big() {/,/^}/p' ../resources/make-pictures.sh)"
globe_big "$work/globe-big.png"
for size in 16 24 32 48 64 128 256; do
  mkdir -p "icons/${size}x${size}"
  convert "$work/globe-big.png" -resize "${size}x${size}" -strip -depth 8 "icons/${size}x${size}/empleados.png"
done
