#!/bin/bash
# A private Secret Service for keychain tests: a session bus of our own that activates
# nothing by itself (so no keyring prompter can ever appear), and on request an unlocked
# gnome-keyring whose storage lives in a scratch HOME. The real session bus is never used.
#
# Protocol (line based): prints "address <bus address>" once the bus is up, then reads
# commands on stdin: "on" starts the keyring ("on ok" / "on failed"), "off" stops it
# ("off ok"), "activate" lets the bus start it on first use, locked ("activate ok"),
# "swallow" puts a Secret Service in its place that owns the name and answers no call
# at all, as a keyring waiting on an unlock prompt nobody answers does ("swallow ok" /
# "swallow failed"). End of stdin (the test process exited or closed the pipe) tears it
# all down.
set -uo pipefail
if [ -z "${FEXLO_SS_INNER:-}" ]; then
  export FEXLO_SS_INNER=1
  scratch=$(mktemp -d /tmp/fexlo-ss-XXXXXX)
  cat > "$scratch/session.conf" <<'CONF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <servicedir>SERVICES</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  # Empty until a test asks for activation ("activate").
  mkdir -p "$scratch/services"
  sed -i "s|SERVICES|$scratch/services|" "$scratch/session.conf"
  export FEXLO_SS_SCRATCH=$scratch
  dbus-run-session --config-file="$scratch/session.conf" -- "$0" "$@"
  rc=$?
  rm -rf "$scratch"
  exit $rc
fi

scratch=$FEXLO_SS_SCRATCH
export HOME=$scratch/home XDG_DATA_HOME=$scratch/data XDG_CONFIG_HOME=$scratch/config \
       XDG_CACHE_HOME=$scratch/cache XDG_RUNTIME_DIR=$scratch/run
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY

kpid=""
owned() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'
}
stop_keyring() {
  if [ -n "$kpid" ]; then
    kill "$kpid" 2>/dev/null; wait "$kpid" 2>/dev/null
    kpid=""
  fi
  for _ in $(seq 1 100); do owned || return 0; sleep 0.02; done
}
start_keyring() {
  stop_keyring
  # --unlock reads the keyring password on stdin (an empty one would not unlock).
  echo test-password | gnome-keyring-daemon --foreground --unlock --components=secrets \
      > "$scratch/gk.env" 2> "$scratch/gk.log" &
  kpid=$!
  for _ in $(seq 1 100); do   # at most 5 s
    owned && return 0
    sleep 0.05
  done
  cat "$scratch/gk.log" >&2
  return 1
}

# Owns org.freedesktop.secrets and keeps every call it gets without ever replying: no
# answer, no error, so each caller waits until its own time limit.
start_swallowing() {
  stop_keyring
  /usr/bin/python3 - > "$scratch/swallow.log" 2>&1 <<'PY' &
import dbus, dbus.lowlevel, dbus.mainloop.glib
from gi.repository import GLib

dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
kept = []

def swallow(connection, message):
    if isinstance(message, dbus.lowlevel.MethodCallMessage):
        kept.append(message)
        return dbus.lowlevel.HANDLER_RESULT_HANDLED
    return dbus.lowlevel.HANDLER_RESULT_NOT_YET_HANDLED

bus.add_message_filter(swallow)
bus.request_name("org.freedesktop.secrets", dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
GLib.MainLoop().run()
PY
  kpid=$!
  for _ in $(seq 1 100); do   # at most 5 s
    owned && return 0
    sleep 0.05
  done
  cat "$scratch/swallow.log" >&2
  return 1
}
trap stop_keyring EXIT

# gnome-keyring started by D-Bus activation on first use, as a desktop without a login
# keyring has it: no unlocked collection, and never a display to prompt on.
activate_keyring() {
  cat > "$scratch/services/org.freedesktop.secrets.service" <<SERVICE
[D-BUS Service]
Name=org.freedesktop.secrets
Exec=/usr/bin/env -u DISPLAY -u WAYLAND_DISPLAY HOME=$HOME XDG_DATA_HOME=$XDG_DATA_HOME XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR /usr/bin/gnome-keyring-daemon --start --foreground --components=secrets
SERVICE
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.ReloadConfig >/dev/null
}

echo "address $DBUS_SESSION_BUS_ADDRESS"
while read -r command; do
  case "$command" in
    on) if start_keyring; then echo "on ok"; else echo "on failed"; fi ;;
    off) stop_keyring; echo "off ok" ;;
    swallow) if start_swallowing; then echo "swallow ok"; else echo "swallow failed"; fi ;;
    activate) if activate_keyring; then echo "activate ok"; else echo "activate failed"; fi ;;
    *) echo "unknown $command" ;;
  esac
done
