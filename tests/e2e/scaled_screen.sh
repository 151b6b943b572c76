#!/usr/bin/env bash
# On screens that are not at 96 dots per inch (here: Qt's scale factor 1.5
# and 2), the main window and the splash grow as a whole: sizes and the
# splash's place are the ones at scale 1 times the factor.
#   bash scaled_screen.sh <path-to-empleados>
set -euo pipefail
binary=$(realpath "$1")
# A screen large enough for the window at twice its size.
e2e_screen=2400x1600x24
source "$(dirname "$0")/lib/session.bash"

geometry() { xdotool getwindowgeometry --shell "$1" | sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=//p' | tr '\n' ' '; }
# Prints "main: x y w h; splash: x y w h" of the program at scale factor $1.
measure() {
  QT_SCALE_FACTOR=$1 "$binary" & app_pid=$!
  local main splash
  main=$(wait_window "^Programa para Control de Empleados$") || fail "no main window at scale $1"
  splash=$(wait_window "^Form2$") || fail "no splash at scale $1"
  sleep 1
  echo "$(geometry "$main") $(geometry "$splash")"
  kill "$app_pid"; wait "$app_pid" 2>/dev/null || true; app_pid=
}
# |a - b| <= tolerance
near() { local d=$(( $1 - $2 )); [ ${d#-} -le "$3" ]; }

read -r _ _ mw1 mh1 _ _ sw1 sh1 < <(measure 1)
[ "$sw1 $sh1" = "450 376" ] || fail "splash is ${sw1}x${sh1} at scale 1"
for scale in 1.5 2; do
  read -r _ _ mw mh sx sy sw sh < <(measure "$scale")
  times() { awk -v a="$1" -v s="$scale" 'BEGIN { printf "%d", a * s + 0.5 }'; }
  [ "$sx $sy $sw $sh" = "$(times 174) $(times 163) $(times 450) $(times 376)" ] ||
    fail "splash at $sx,$sy size ${sw}x${sh} at scale $scale"
  # The menu bar's height follows its font, rounded at each scale: 2 pixels of slack.
  near "$mw" "$(times "$mw1")" 1 && near "$mh" "$(times "$mh1")" 2 ||
    fail "main window ${mw}x${mh} at scale $scale, ${mw1}x${mh1} at scale 1"
done
echo PASS
