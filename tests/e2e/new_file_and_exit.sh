#!/usr/bin/env bash
# The first journey, on the real program under Xvfb: it starts with the
# splash on top of the main window; "&Nuevo" through the real file dialog
# creates the data file and removes the splash; "&Salir" and Yes end the
# program and remove the scratch file.
#   bash new_file_and_exit.sh <path-to-empleados>
# With SCREENSHOTS=<folder> it also saves splash.png and main-window.png there.
set -euo pipefail
binary=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
splash_picture=$here/../../resources/splash.png

source "$(dirname "$0")/lib/session.bash"

# Opens the Archivo menu and picks an item by its access letter.
menu_archivo() {
  click_in "$main" 25 10
  sleep 0.5
  xdotool key "$1"
}

"$binary" & app_pid=$!

main=$(wait_window "^Programa para Control de Empleados$") || fail "no main window"
splash=$(wait_window "^Form2$") || fail "no splash window"
sleep 1
[ -f "$HOME/Auxiliar.dat" ] || fail "no scratch file at start"
[ "$(stat -c %s "$HOME/Auxiliar.dat")" = 0 ] || fail "scratch file not empty"

read -r sx sy < <(position "$splash")
[ "$sx $sy" = "174 163" ] || fail "splash at $sx,$sy"
read -r mx my < <(position "$main")
# The splash is on top: the screen shows its picture (left 450 columns, top
# 376 rows) where it overlaps the main window.
import -window root "$work/screen.png"
convert "$work/screen.png" -crop 450x376+174+163 +repage "$work/shown.png"
convert "$splash_picture" -crop 450x376+0+0 +repage "$work/expected.png"
differing=$(compare -metric AE -fuzz 2% "$work/shown.png" "$work/expected.png" null: 2>&1 || true)
[ "$differing" = 0 ] || fail "splash not on top ($differing pixels differ)"
if [ -n "${SCREENSHOTS:-}" ]; then
  convert "$work/screen.png" -crop 600x520+150+130 +repage "$SCREENSHOTS/splash.png"
fi

# "&Nuevo": the real file dialog, a typed path without extension, Return.
menu_archivo n
dialog=$(wait_window "^Guardar como$") || fail "no save dialog"
click_in "$dialog" 40 5
xdotool key ctrl+a type --delay 20 "$HOME/personal"
xdotool key Return
wait_gone "^Form2$" || fail "the splash stayed after Nuevo"
[ -f "$HOME/personal.orv" ] || fail "Nuevo did not create personal.orv"
[ "$(stat -c %s "$HOME/personal.orv")" = 0 ] || fail "the new data file is not empty"
sleep 0.5
if [ -n "${SCREENSHOTS:-}" ]; then
  height=$(xdotool getwindowgeometry "$main" | awk '/Geometry/ { split($2, g, "x"); print g[2] }')
  import -window root -crop "458x${height}+${mx}+${my}" +repage "$SCREENSHOTS/main-window.png"
fi

# "&Salir", then Yes (the default button) in the exit question.
menu_archivo s
confirm_exit
[ ! -e "$HOME/Auxiliar.dat" ] || fail "the scratch file is still there"
[ -f "$HOME/personal.orv" ] || fail "the data file is gone"
echo "PASS"
