# Shared by the end-to-end journeys: a private Xvfb display, a home folder of
# the journey's own, and small xdotool helpers. Source it right after the
# journey has set `binary`.

# No window manager: windows sit where the program puts them.
if [ -z "${E2E_UNDER_XVFB:-}" ]; then
  exec env E2E_UNDER_XVFB=1 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi

work=$(mktemp -d)
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 -p "$work/home" "$work/runtime"
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/home/.config \
       XDG_CACHE_HOME=$work/home/.cache XDG_DATA_HOME=$work/home/.local/share
export QT_QPA_PLATFORM=xcb

fail() { echo "FAIL: $*" >&2; exit 1; }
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
