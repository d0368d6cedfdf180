#!/usr/bin/env bash
# Runs a command on a virtual X display of its own, so the GUI tests need no desktop and tests
# running side by side never share a display. LINK_XVFB_SCREEN sets the screen (default
# 1280x1024x24).
set -uo pipefail
if ! command -v Xvfb >/dev/null; then
  echo "Xvfb is missing (Debian package xvfb)" >&2
  exit 1
fi
dir=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 "${LINK_XVFB_SCREEN:-1280x1024x24}" -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$dir"' EXIT
for _ in $(seq 400); do
  [ -s "$dir/display" ] && break
  sleep 0.05
done
if [ ! -s "$dir/display" ]; then
  echo "Xvfb did not start:" >&2
  cat "$dir/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n 1 "$dir/display")"
unset WAYLAND_DISPLAY
# No session bus here: the toolkit must neither wait for the accessibility bus nor for settings.
export NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory
# A window manager, so that captions, borders and focus are those a user's desktop gives. It is
# ready once it names itself on the root window, which a loaded machine may take seconds for; one
# that ends or stays silent is started again, and a display without one fails at once with what
# the window manager said, rather than letting the test wait on windows no one manages.
wm=
stop_wm() {
  [ -n "$wm" ] || return 0
  kill "$wm" 2>/dev/null
  wait "$wm" 2>/dev/null
  wm=
}
# Named: the root window points at a window that points at itself (a window manager killed before
# leaves the root's pointer behind).
wm_named() {
  local id
  id=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # //p')
  [ -n "$id" ] && xprop -id "$id" _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id # $id\$"
}
trap 'stop_wm; kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$dir"' EXIT
if command -v openbox >/dev/null; then
  ready=0
  for attempt in 1 2 3; do
    openbox --sm-disable >"$dir/wm.log" 2>&1 &
    wm=$!
    if ! command -v xprop >/dev/null; then
      sleep 0.3
      ready=1
      break
    fi
    deadline=$((SECONDS + 30))
    while [ "$SECONDS" -lt "$deadline" ]; do
      wm_named && { ready=1; break; }
      kill -0 "$wm" 2>/dev/null || break
      sleep 0.05
    done
    [ "$ready" = 1 ] && break
    echo "the window manager did not name itself (attempt $attempt of 3); it said:" >&2
    cat "$dir/wm.log" >&2
    stop_wm
  done
  if [ "$ready" != 1 ]; then
    echo "--- Xvfb :${DISPLAY#:}" >&2
    cat "$dir/xvfb.log" >&2
    exit 1
  fi
fi
"$@"
status=$?
# A failure says what the display server and the window manager said.
if [ "$status" -ne 0 ]; then
  echo "--- Xvfb :${DISPLAY#:}" >&2
  cat "$dir/xvfb.log" >&2
  [ -f "$dir/wm.log" ] && { echo "--- window manager" >&2; cat "$dir/wm.log" >&2; }
fi
exit "$status"
