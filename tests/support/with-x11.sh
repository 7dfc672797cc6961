#!/usr/bin/env bash
# Runs one command on a private X server (Xvfb) with openbox as the window manager, and
# a private D-Bus session bus, so that tests never touch the user's desktop.
set -u
workdir=$(mktemp -d)
cleanup() {
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$workdir"
}
trap cleanup EXIT

exec 3>"$workdir/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 >"$workdir/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 1 100); do
  [ -s "$workdir/display" ] && break
  sleep 0.05
done
if [ ! -s "$workdir/display" ]; then
  echo "with-x11: Xvfb did not start" >&2
  cat "$workdir/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$workdir/display")"
export XDG_RUNTIME_DIR="$workdir/runtime"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

# openbox runs for as long as the X server does. Should it end in the middle of a run,
# it is started again and the log says so: tests then go on with a window manager, and a
# failing one shows what happened to it.
keep_wm() {
  for start in 1 2 3 4; do
    openbox --sm-disable >>"$workdir/openbox.log" 2>&1
    wm_status=$?
    kill -0 "$xvfb_pid" 2>/dev/null || return
    echo "with-x11: openbox ended (status $wm_status) after start $start of 4" >>"$workdir/openbox.log"
    sleep 0.2
  done
}
keep_wm &
wm_pid=$!

# openbox is ready once it has set _NET_SUPPORTING_WM_CHECK on the root window; a busy
# machine can take seconds. One that never comes up fails the run here, with its log,
# rather than as tests that wait in vain for a window in front.
wm_ready=
for _ in $(seq 1 400); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && { wm_ready=1; break; }
  kill -0 "$wm_pid" 2>/dev/null || break
  sleep 0.05
done
if [ -z "$wm_ready" ]; then
  echo "with-x11: openbox did not start" >&2
  cat "$workdir/openbox.log" >&2
  exit 1
fi

dbus-run-session -- "$@"
status=$?
if [ "$status" -ne 0 ]; then
  echo "with-x11: openbox's log:" >&2
  cat "$workdir/openbox.log" >&2
fi
exit "$status"
