#!/usr/bin/env bash
# The program worked from the keyboard alone: F10 and the menu's access
# letters create and open the data file, Ctrl+1 and Ctrl+6 choose the modes,
# Tab and Space reach the fields and buttons. Printing a large file to PDF
# shows the progress window; Escape there cancels, and the PDF is a whole
# document with the employees written before the cancel and no closing line.
#   bash keyboard_print_cancel.sh <path-to-empleados>
set -euo pipefail
binary=$(realpath "$1")

source "$(dirname "$0")/lib/session.bash"

data=$HOME/personal.orv
main_title="^Programa para Control de Empleados$"

# Under Xvfb there is no window manager to give a new window the focus, as a
# desktop does: this does it.
focus() { xdotool windowfocus --sync "$1"; sleep 0.3; }
start() {
  "$binary" & app_pid=$!
  main=$(wait_window "$main_title") || fail "no main window"
  sleep 1
  focus "$main"
}
# A file dialog from the menu (access letter $1): the full path and Return.
file_from_menu() {
  xdotool key F10; sleep 0.5; xdotool key "$1"
  local dialog
  dialog=$(wait_window "$2") || fail "no $2 dialog"
  focus "$dialog"
  xdotool key ctrl+a type --delay 20 "$data"
  xdotool key Return
  wait_gone "^$2" || fail "the $2 dialog stayed"
  focus "$main"
}
exit_by_keyboard() {
  xdotool key F10; sleep 0.5; xdotool key s
  local question
  question=$(wait_window "^NO TE VAYAS CHE !!$") || fail "no exit question"
  focus "$question"
  xdotool key alt+s                    # "&Sí", by its access key
  for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app_pid" 2>/dev/null && fail "Alt+S did not answer the exit question"
  wait "$app_pid" || fail "the program ended with status $?"
  app_pid=
}

# One employee typed in, in the keyboard order: Nombre, the commit button,
# then the other rows with Teléfono last.
start
file_from_menu n "Guardar como"
xdotool key ctrl+1; sleep 0.3
xdotool key Tab type --delay 10 "Empleado Uno"
xdotool key Tab Tab
for text in "Calle 1" "Cajero" "1234567" "01/01/1980" "01/01/2000" 160 10 100 50 75 "099 000 000"; do
  xdotool type --delay 10 "$text"; xdotool key Tab
done
xdotool key Tab space; sleep 0.5
[ "$(stat -c %s "$data")" = 318 ] || fail "the employee was not added ($(stat -c %s "$data") bytes)"
exit_by_keyboard

# 16384 copies of that employee: long enough to print that the progress shows.
for _ in $(seq 14); do cat "$data" "$data" > "$data.new"; mv "$data.new" "$data"; done

start
file_from_menu a Abrir
xdotool key ctrl+6; sleep 0.3
xdotool key Tab Tab Tab space          # "Imprimir todos los Empleados"
# Waits until the window $1 is no longer shown.
wait_closed() {
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name . 2>/dev/null | grep -qx "$1" || return 0
    sleep 0.1
  done
  return 1
}
for _ in 1 2; do
  box=$(wait_window "^Impresión$") || fail "no confirmation"
  focus "$box"; xdotool key Return; wait_closed "$box" || fail "the confirmation stayed"
done
dialog=$(wait_window "^Imprimir$") || fail "no print dialog"
focus "$dialog"
xdotool key Return                     # Print to File (PDF), ~/Empleados.pdf
progress=$(wait_window "^Impresión$") || fail "no progress window"
focus "$progress"
xdotool key Escape
wait_closed "$progress" || fail "the progress window stayed"
sleep 1

pdf=$HOME/Empleados.pdf
text=$(pdftotext "$pdf" -) || fail "the cancelled PDF is not a whole document"
printed=$(grep -c "Nombre Completo : Empleado Uno" <<<"$text" || true)
[ "$printed" -gt 0 ] && [ "$printed" -lt 16384 ] || fail "$printed employees printed"
# Each block printed is whole, down to its net pay.
whole=$(grep -c "SUELDO LIQUIDO" <<<"$text" || true)
[ "$whole" = "$printed" ] || fail "a block was cut short: $printed names, $whole net pays"
if grep -q "Programa para Control de Empleados" <<<"$text"; then fail "the closing line of a whole listing was printed"; fi
focus "$main"
exit_by_keyboard
echo "PASS ($printed of 16384 printed before the cancel)"
