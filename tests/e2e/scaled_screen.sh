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
# The geometry of the visible window named $1 once three reads in a row
# agree. The window is looked up again at each read: while the program
# starts (slowly, under the sanitizers on a busy machine) a window found
# early may be replaced by another of the same name.
settled_geometry() {
  local id now last= same=0
  for _ in $(seq 150); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) || true
    now=
    [ -n "$id" ] && now=$(geometry "$id" 2>/dev/null) || true
    if [ -n "$now" ] && [ "$now" = "$last" ]; then
      same=$((same + 1))
      [ $same -ge 2 ] && { echo "$now"; return 0; }
    else
      same=0
    fi
    last=$now
    sleep 0.2
  done
  return 1
}
# Prints "main: x y w h; splash: x y w h" of the program at scale factor $1.
measure() {
  QT_SCALE_FACTOR=$1 "$binary" & app_pid=$!
  local main splash
  wait_window "^Programa para Control de Empleados$" >/dev/null || fail "no main window at scale $1"
  wait_window "^Form2$" >/dev/null || fail "no splash at scale $1"
  main=$(settled_geometry "^Programa para Control de Empleados$") || fail "the main window never settled at scale $1"
  splash=$(settled_geometry "^Form2$") || fail "the splash never settled at scale $1"
  echo "$main $splash"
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
