#!/usr/bin/env bash
# Installing into a scratch prefix (no root needed) puts the program, its
# desktop entry and its icons where desktops look for them, and the program
# started from the entry's command line brings up its main window.
#   bash install_layout.sh <path-to-empleados>
set -euo pipefail
binary=$(realpath "$1")
build=$(dirname "$binary")

source "$(dirname "$0")/lib/session.bash"

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"

entry=$prefix/share/applications/empleados.desktop
[ -f "$entry" ] || fail "no desktop entry"
value() { sed -n "s/^$1=//p" "$entry"; }
[ "$(value Type)" = Application ] || fail "Type is '$(value Type)'"
[ "$(value Name)" = "Control de Empleados" ] || fail "Name is '$(value Name)'"
[ -n "$(value Comment)" ] || fail "no comment"
case ";$(value Categories)" in *";Office;"*) ;; *) fail "Categories '$(value Categories)' lack Office" ;; esac
command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is missing (desktop-file-utils)"
desktop-file-validate "$entry" || fail "the desktop entry is not valid"

command=$(value Exec)
[ -x "$prefix/bin/$command" ] || fail "Exec '$command' is not an installed program"
icon=$(value Icon)
for size in 16 24 32 48 64 128 256; do
  file=$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png
  [ -f "$file" ] || fail "no ${size}x${size} icon"
  [ "$(identify -format '%wx%h' "$file")" = "${size}x${size}" ] || fail "the ${size}x${size} icon has another size"
done
scalable=$prefix/share/icons/hicolor/scalable/apps/$icon.svg
[ -f "$scalable" ] || fail "no scalable icon"
grep -q '<svg' "$scalable" || fail "the scalable icon is not an SVG picture"

manual=$prefix/share/man/man1/empleados.1.gz
[ -f "$manual" ] || fail "no manual page"
for order in exportar importar imprimir; do
  zcat "$manual" | grep -q "^\.B empleados $order" || fail "the manual page lacks $order"
done

# Started as the desktop starts it: the entry's command, found on the PATH.
PATH=$prefix/bin:$PATH "$command" & app_pid=$!
wait_window "^Programa para Control de Empleados$" >/dev/null || fail "the installed program shows no main window"
echo "PASS"
