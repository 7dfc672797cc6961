#!/usr/bin/env bash
# Files that aren't ours: the program runs as an ordinary user (nobody) on a private X
# session and session bus (notification daemon, bus monitor), once per case, started and
# quit after 6 s. Before and after: owner, mode, size, content hash and whether it was read
# (atime set back before the run, so any read moves it); what the program said on the
# console and which notifications it sent. Cases: the store a link to another user's file
# in a sticky world-writable folder; a read-only store folder; a folder at the settings
# file's path; a settings file the user can't read.
# Needs root (to run as nobody and give a file to another user) and a release build.
# Usage: bench/trial_foreign_files.sh  (KEEP=1 keeps the scratch folder)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
program="$root/build/release/app/Fexlo"
uid=65534 # nobody: the bus wants a user it can name; the other user is daemon
work=$(mktemp -d); chmod 755 "$work"
trap 'kill $(jobs -p) 2>/dev/null; wait 2>/dev/null; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT; echo "work: $work"
exec 3>"$work/display"; Xvfb -displayfd 3 -nolisten tcp -ac -screen 0 1280x800x24 >/dev/null 2>&1 & exec 3>&-
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"; unset WAYLAND_DISPLAY QT_QPA_PLATFORM
openbox --sm-disable >/dev/null 2>&1 &
sleep 1

look() { for f in "$@"; do
  if [ -e "$f" ] || [ -L "$f" ]; then
    printf '%s: atime=%s %s %s size=%s sha=%s\n' "${f#$work/}" "$(stat -c %x "$f" | cut -c1-19)" "$(stat -c %u "$f")" "$(stat -c %a "$f")" "$(stat -c %s "$f")" \
      "$( [ -f "$f" ] && sha256sum <"$f" | cut -c1-8 || echo -)"
  else printf '%s: absent\n' "${f#$work/}"; fi; done; }
old() { for f in "$@"; do touch -h -a -d '2020-01-01' "$f"; done; }
home_for() {
  h="$work/$1"; mkdir -p "$h/.config" "$h/.local/share" "$h/.cache"; mkdir -m 700 "$h/run"
  printf '[General]\nbaseURL=http://127.0.0.1:9/\nonboardingDone=true\naiConsentAsked=true\naiConsentVersion=1\n' >"$h/.config/ai.tessolt.fexlo.mac.ini"
  chown -R $uid:$uid "$h"; chmod 600 "$h/.config/ai.tessolt.fexlo.mac.ini"
}
run() {  # $1 home; runs the program as the user inside a private bus for 6 s
  cat >"$work/inner.sh" <<IN
dunst >/dev/null 2>&1 &
dbus-monitor --session "type='method_call',interface='org.freedesktop.Notifications',member='Notify'" >"\$1/notify.log" 2>&1 &
sleep 0.5
"$program" >"\$1/program.log" 2>&1 & p=\$!
sleep 6; kill -TERM \$p; wait \$p
kill \$(jobs -p) 2>/dev/null
IN
  chmod 755 "$work/inner.sh"
  setpriv --reuid=$uid --regid=$uid --clear-groups env HOME="$1" XDG_CONFIG_HOME="$1/.config" XDG_DATA_HOME="$1/.local/share" \
    XDG_CACHE_HOME="$1/.cache" XDG_RUNTIME_DIR="$1/run" DISPLAY="$DISPLAY" dbus-run-session -- sh "$work/inner.sh" "$1"
  echo "  console: $(grep -v -e '^qt\.' -e watchdog -e '^QStandardPaths' "$1/program.log" | tr '\n' ' ' | cut -c1-400)"
  echo "  notifications: $(grep -c 'string "' "$1/notify.log" 2>/dev/null) strings; titles: $(grep -o -e 'string "History[^"]*"' -e 'string "Settings[^"]*"' -e 'string "[^"]*settings[^"]*"' "$1/notify.log" | sort | uniq -c | tr '\n' ';')"
}

echo "== A: the store is a link to another user's empty file in a sticky world-writable folder"
home_for a; mkdir -m 1777 "$work/shared"; : >"$work/shared/victim"; chown daemon:daemon "$work/shared/victim"; chmod 666 "$work/shared/victim"
mkdir -p "$h/.local/share/Fexlo"; ln -s "$work/shared/victim" "$h/.local/share/Fexlo/store.sqlite"; chown -R $uid:$uid "$h/.local/share/Fexlo"; chown -h $uid:$uid "$h/.local/share/Fexlo/store.sqlite"
touch -d '2020-01-02' "$work/shared/victim"; old "$work/shared/victim"
look "$work/shared/victim"; old "$work/shared/victim"; run "$h"; look "$work/shared/victim"; ls -la "$work/shared" | tail -n +2 | sed 's/^/  /'

echo "== B: a read-only store folder holding the user's store"
home_for b; run "$h" >/dev/null; chmod 500 "$h/.local/share/Fexlo"; ls "$h/.local/share/Fexlo"
look "$h/.local/share/Fexlo" "$h/.local/share/Fexlo/store.sqlite"; run "$h"; look "$h/.local/share/Fexlo" "$h/.local/share/Fexlo/store.sqlite"; ls "$h/.local/share/Fexlo"

echo "== C: a folder at the settings file's path, with the user's file in it"
home_for c; rm "$h/.config/ai.tessolt.fexlo.mac.ini"; mkdir -m 755 "$h/.config/ai.tessolt.fexlo.mac.ini"; echo mine >"$h/.config/ai.tessolt.fexlo.mac.ini/notes.txt"; chmod 644 "$h/.config/ai.tessolt.fexlo.mac.ini/notes.txt"; chown -R $uid:$uid "$h/.config"
look "$h/.config/ai.tessolt.fexlo.mac.ini" "$h/.config/ai.tessolt.fexlo.mac.ini/notes.txt"; old "$h/.config/ai.tessolt.fexlo.mac.ini/notes.txt"; run "$h"; look "$h/.config/ai.tessolt.fexlo.mac.ini" "$h/.config/ai.tessolt.fexlo.mac.ini/notes.txt"

echo "== D: a settings file the user can't read"
home_for d; chmod 000 "$h/.config/ai.tessolt.fexlo.mac.ini"
look "$h/.config/ai.tessolt.fexlo.mac.ini"; sum=$(sha256sum <"$h/.config/ai.tessolt.fexlo.mac.ini" | cut -c1-8); run "$h"
ls -la "$h/.config" | tail -n +4 | sed 's/^/  /'
for f in "$h"/.config/ai.tessolt.fexlo.mac.ini*; do look "$f"; done; echo "  original content sha was $sum"
