# Shared by the end-to-end journeys: a private Xvfb display, a home folder of
# the journey's own, and small xdotool helpers. Source it right after the
# journey has set `binary`.

# The window names searched for hold accents ("CONFIRMACIÓN"): xdotool
# matches them only under a UTF-8 locale, whatever the caller has set.
export LC_ALL=C.UTF-8
unset LANGUAGE
work=$(mktemp -d)
app_pid=
xvfb_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 -p "$work/home" "$work/runtime"
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/home/.config \
       XDG_CACHE_HOME=$work/home/.cache XDG_DATA_HOME=$work/home/.local/share
export QT_QPA_PLATFORM=xcb

fail() { echo "FAIL: $*" >&2; exit 1; }

# A private X server, without a window manager: windows sit where the
# program puts them. Xvfb picks a free display itself and writes its number
# to the file once it listens (-displayfd), so journeys started side by side
# never take the same one; the journey goes on only once the server answers.
# The screen's size: $e2e_screen, set before sourcing this file.
Xvfb -displayfd 3 -screen 0 "${e2e_screen:-1024x768x24}" -nolisten tcp -noreset \
  3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 200); do
  grep -q '^[0-9][0-9]*$' "$work/display" 2>/dev/null && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
  sleep 0.05
done
export DISPLAY=":$(head -1 "$work/display")"
[ "$DISPLAY" != ":" ] || fail "Xvfb gave no display"
for _ in $(seq 100); do
  xdotool getdisplaygeometry >/dev/null 2>&1 && break
  sleep 0.05
done
xdotool getdisplaygeometry >/dev/null 2>&1 || fail "the X server on $DISPLAY does not answer"
# Waits until a visible window whose name matches $1 exists; prints its id.
wait_window() {
  local id
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
wait_gone() {
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}
# Position of a window as "x y".
position() { xdotool getwindowgeometry "$1" | awk '/Position/ { split($2, p, ","); print p[1], p[2] }'; }
# Clicks at x, y relative to a window's top-left corner, leaving the pointer there.
click_in() {
  read -r wx wy < <(position "$1")
  xdotool mousemove $((wx + $2)) $((wy + $3)) sleep 0.2 click 1
}
# Answers Yes (the default button) to the exit question and waits until the
# program has ended by itself, with status 0.
confirm_exit() {
  local question
  question=$(wait_window "^NO TE VAYAS CHE !!$") || fail "no exit question"
  click_in "$question" 10 10
  xdotool key Return
  for _ in $(seq 100); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$app_pid" 2>/dev/null; then fail "the program did not end"; fi
  wait "$app_pid" || fail "the program ended with status $?"
  app_pid=
}
