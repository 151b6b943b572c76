#!/usr/bin/env bash
# A working session on the real program under Xvfb: create a data file, add
# two employees, find one, delete the other (answering Yes to the question),
# browse the file, and leave.
#   bash journey_employees.sh <path-to-empleados>
set -euo pipefail
binary=$(realpath "$1")

source "$(dirname "$0")/lib/session.bash"
data=$HOME/personal.orv

# Clicks at x, y of the main window's client area (below the menu bar).
click_client() { click_in "$main" "$1" $(($2 + menu_height)); }
# Clicks into a panel edit (its left and top) and types a text.
type_into() { click_client $(($1 + 20)) $(($2 + 10)); xdotool type --delay 20 "$3"; }
# The name of record $2 of file $1: its length byte, then that many bytes.
name_of() {
  local length
  length=$(od -An -tu1 -j $((318 * $2)) -N1 "$1" | tr -d ' ')
  dd if="$1" bs=1 skip=$((318 * $2 + 1)) count="$length" 2>/dev/null
}
records() { echo $(( $(stat -c %s "$1") / 318 )); }
# A part of the client area as a picture: x y width height file.
grab() {
  read -r wx wy < <(position "$main")
  import -window root -crop "$3x$4+$((wx + $1))+$((wy + menu_height + $2))" +repage "$5"
}
# Whether a picture holds anything but one colour (some text drawn on it).
has_content() { [ "$(convert "$1" -format '%[fx:standard_deviation > 0]' info:)" = 1 ]; }

# Controls, client coordinates: mode buttons at top 24; edits at left 178.
ingreso() { click_client 55 36; }
listado() { click_client 107 36; }
buscar() { click_client 156 36; }
borrado() { click_client 210 36; }
button1() { click_client 216 416; }
edit_top() { local tops=(112 133 154 175 196 217 238 259 280 302 323 344); echo "${tops[$1 - 1]}"; }

"$binary" & app_pid=$!
main=$(wait_window "^Programa para Control de Empleados$") || fail "no main window"
wait_window "^Form2$" >/dev/null || fail "no splash window"
sleep 1
height=$(xdotool getwindowgeometry "$main" | awk '/Geometry/ { split($2, g, "x"); print g[2] }')
menu_height=$((height - 457))

# "&Nuevo": the real save dialog, a typed path, Return.
click_in "$main" 25 10
sleep 0.5
xdotool key n
dialog=$(wait_window "^Guardar como$") || fail "no save dialog"
click_in "$dialog" 40 5
xdotool key ctrl+a type --delay 20 "$HOME/personal"
xdotool key Return
wait_gone "^Form2$" || fail "the splash stayed after Nuevo"
sleep 0.5

# Ingreso: two employees, each saved with "Guardar Empleado".
ingreso
sleep 0.3
type_into 178 "$(edit_top 1)" "Ana Perez"
type_into 178 "$(edit_top 4)" "Jefa"
type_into 178 "$(edit_top 11)" "120.5"
button1
sleep 0.5
type_into 178 "$(edit_top 1)" "Luis Gomez"
type_into 178 "$(edit_top 4)" "Peon"
type_into 178 "$(edit_top 8)" "40"
button1
sleep 0.5
[ "$(records "$data")" = 2 ] || fail "expected 2 records, the file has $(records "$data")"
[ "$(name_of "$data" 0)" = "Ana Perez" ] || fail "record 0 is '$(name_of "$data" 0)'"
[ "$(name_of "$data" 1)" = "Luis Gomez" ] || fail "record 1 is '$(name_of "$data" 1)'"

# Buscar: the found employee fills the panel ("Cargo" was hidden before).
buscar
sleep 0.3
grab 178 "$(edit_top 4)" 225 21 "$work/cargo-before.png"
has_content "$work/cargo-before.png" && fail "Buscar shows more than the name field"
type_into 178 "$(edit_top 1)" "Luis Gomez"
button1
sleep 0.5
xdotool search --onlyvisible --name "^Programa de Orvandel$" >/dev/null 2>&1 && fail "a notice came up: not found?"
grab 178 "$(edit_top 4)" 225 21 "$work/cargo-found.png"
has_content "$work/cargo-found.png" || fail "the found employee is not shown"

# Borrado: the first employee, confirmed with Yes (the default button).
borrado
sleep 0.3
type_into 178 "$(edit_top 1)" "Ana Perez"
button1
question=$(wait_window "^CONFIRMACIÓN$") || fail "no confirmation"
click_in "$question" 10 10
xdotool key Return
wait_gone "^CONFIRMACIÓN$" || fail "the confirmation stayed"
sleep 0.5
[ "$(records "$data")" = 1 ] || fail "expected 1 record after the deletion, the file has $(records "$data")"
[ "$(name_of "$data" 0)" = "Luis Gomez" ] || fail "the remaining record is '$(name_of "$data" 0)'"
[ "$(records "$HOME/Auxiliar.dat")" = 1 ] || fail "the scratch file does not hold the moved record"
[ "$(name_of "$HOME/Auxiliar.dat" 0)" = "Luis Gomez" ] || fail "the scratch file holds '$(name_of "$HOME/Auxiliar.dat" 0)'"
ls "$HOME" | grep -v '^personal.orv$\|^Auxiliar.dat$' && fail "files left beside the data file"

# Listado: empty fields, then "<" shows the one record with its number.
listado
sleep 0.3
grab 178 "$(edit_top 1)" 225 21 "$work/name-listado.png"
grab 304 72 40 16 "$work/number-listado.png"
has_content "$work/number-listado.png" && fail "a record number before browsing"
click_client 100 420
sleep 0.5
grab 178 "$(edit_top 1)" 225 21 "$work/name-browsed.png"
grab 304 72 40 16 "$work/number-browsed.png"
has_content "$work/number-browsed.png" || fail "no record number after <"
differing=$(compare -metric AE "$work/name-listado.png" "$work/name-browsed.png" null: 2>&1 || true)
[ "$differing" != 0 ] || fail "< showed no record"

# "&Salir" and Yes.
click_in "$main" 25 10
sleep 0.5
xdotool key s
confirm_exit
[ "$(records "$data")" = 1 ] || fail "the data file changed at exit"
echo "PASS"
