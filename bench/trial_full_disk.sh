#!/usr/bin/env bash
# The program on a full disk, as a user meets it: HOME on a small tmpfs, checks of a
# sentence in a terminal through the check shortcut on a private X session (Xvfb,
# openbox, a private session bus with a notification daemon). The local helper answers
# (the service address is a closed loopback port). Prints, per check, the status line the
# panel showed and the rows in the store's file; then how often the user was told.
#   1. a check with room; the disk filled; two checks; the disk freed; a check; quit.
#   2. started on a full disk: two checks; the disk freed; a check; quit.
#   3. as 2, with no store yet.
#   4. a new store: a check with room; the disk filled; Ctrl+S (take the mistake out of
#      the drill) and Ctrl+Shift+K (mark it known) on the same panel; quit on the full
#      disk; the disk freed; the same check again and Ctrl+S; quit. Prints the status line
#      after each step and the mistakes the file holds in the drill.
# Needs root (mount) and a release build. Usage: bench/trial_full_disk.sh [OUTDIR]
# (the program's logs go to OUTDIR).
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
program="$root/build/release/app/Fexlo"
out=$(realpath -m "${1:-$root/build/trial-full-disk}")
mkdir -p "$out"

work=$(mktemp -d)
mkdir -p "$work/home"
mount -t tmpfs -o size=4m,mode=0755 fexlo-trial "$work/home" || { rm -rf "$work"; exit 1; }
. "$root/scripts/private-desktop.sh"
trap 'private_desktop_end; umount "$work/home"; rm -rf "$work"' EXIT
private_desktop "$work" 1280x800x24

store="$XDG_DATA_HOME/Fexlo/store.sqlite"
# Each check has a sentence of its own (the same selection again shows the answer it had).
sentence_of() { printf 'Yesterday I go to office and buy %s book.' "$1"; }
dunst >/dev/null 2>&1 &
dbus-monitor --session "type='method_call',interface='org.freedesktop.Notifications',member='Notify'" \
  >"$work/notify.log" 2>&1 &
trial_settings http://127.0.0.1:9/
trial_reader "$work" ready
sleep 2

rows() { sqlite3 -readonly "$store" 'SELECT count(*) FROM CheckEvent' 2>/dev/null || echo "?"; }
answers() { grep -c 'panel text:.* | Copy | ' "$log"; }
fill() { dd if=/dev/zero of="$HOME/filler" bs=64k >/dev/null 2>&1; for k in $(seq 1 200); do : >"$HOME/f$k" 2>/dev/null || break; done; }
free_space() { rm -f "$HOME"/filler "$HOME"/f[0-9]*; }
start() {
  log="$work/program-$1.log"; : >"$log"
  QT_LOGGING_RULES="ai.tessolt.fexlo.mac.observe.debug=true" "$program" >"$log" 2>&1 &
  program_pid=$!
  for _ in $(seq 1 200); do grep -q "watchdog started" "$log" && break; sleep 0.1; done
}
# The status line's drill text in the panel's last drawn texts.
status_line() {
  grep 'panel text:' "$log" | tail -1 \
    | grep -o -e 'Saved to your drill[^|]*' -e 'Not saved yet[^|]*' -e 'Not in your drill[^|]*' | head -1
}
# Selects sentence $1 in the terminal and checks it; waits for the answer on the panel.
ask() {
  local window before y sentence=$1
  printf '%s\n' "$sentence" >"$work/lines"; sleep 0.3
  window=$(xdotool search --onlyvisible --name Reader | head -1)
  xdotool windowactivate --sync "$window"; sleep 0.3
  for y in $(seq 4 6 60); do
    xdotool mousemove --window "$window" 40 "$y" click --repeat 3 --delay 60 1; sleep 0.2
    [[ "$(xclip -o -selection primary 2>/dev/null)" == "$sentence"* ]] && break
  done
  [[ "$(xclip -o -selection primary 2>/dev/null)" == "$sentence"* ]] || return 1
  before=$(answers)
  xdotool key --clearmodifiers ctrl+alt+y
  for _ in $(seq 1 150); do [ "$(answers)" -gt "$before" ] && break; sleep 0.1; done
  sleep 1.5
}
check() {
  local status
  ask "$(sentence_of "$2")" || { printf '| %s | (not selected) | |\n' "$1"; return; }
  status=$(status_line)
  xdotool key Escape; sleep 0.8
  printf '| %s | %s | %s |\n' "$1" "${status:-(no status)}" "$(rows)"
}
# Mistakes in the drill in the store's file (not known yet: fewer than 3 reviews or an
# interval of 20 days or less).
drilled() { sqlite3 -readonly "$store" 'SELECT count(*) FROM MistakeRecord WHERE reps < 3 OR intervalDays <= 20' 2>/dev/null || echo "?"; }
# Presses keys $2 on the open panel and prints step $1, the status line and drilled().
press() {
  xdotool key --clearmodifiers "$2"; sleep 1
  local status
  status=$(status_line)
  printf '| %s | %s | %s |\n' "$1" "${status:-(no status)}" "$(drilled)"
}
quit() { kill -TERM "$program_pid"; wait "$program_pid" 2>/dev/null; }
told() { grep -c "can't be saved" "$log"; }

printf '| step | status line | rows in the file |\n|---|---|---|\n'
start running
check "check 1, room" one
fill
check "check 2, disk full" two
check "check 3, disk full" three
free_space
check "check 4, room again" four
sleep 1
quit
printf '| quit | | %s |\n' "$(rows)"
printf 'running: console lines %s, notifications %s\n' "$(told)" "$(grep -c 'History is not being saved' "$work/notify.log")"

: >"$work/notify.log"
fill
start full
check "check 5, started full" five
check "check 6, started full" six
free_space
check "check 7, room again" seven
sleep 1
quit
printf '| quit | | %s |\n' "$(rows)"
printf 'started full: console lines %s, notifications %s\n' "$(told)" "$(grep -c 'History is not being saved' "$work/notify.log")"

: >"$work/notify.log"
rm -f "$store" "$store-wal" "$store-shm"
fill
start new
check "check 8, started full, no store" eight
check "check 9, started full, no store" nine
printf '| file after 2 checks | | %s |\n' "$(stat -c '%s bytes' "$store" 2>/dev/null || echo 'no file')"
free_space
check "check 10, room again" ten
sleep 1
quit
printf '| quit | | %s |\n' "$(rows)"
printf 'started full, no store: console lines %s, notifications %s\n' "$(told)" "$(grep -c 'History is not being saved' "$work/notify.log")"

printf '\n| step | status line | mistakes in the drill in the file |\n|---|---|---|\n'
: >"$work/notify.log"
free_space
rm -f "$store" "$store-wal" "$store-shm"
start takeout
if ask "$(sentence_of eleven)"; then
  printf '| check 11, room | %s | %s |\n' "$(status_line)" "$(drilled)"
  fill
  press "Ctrl+S, disk full" ctrl+s
  press "Ctrl+Shift+K, disk full" ctrl+shift+k
  xdotool key Escape; sleep 0.8
else
  printf '| check 11, room | (not selected) | |\n'
fi
quit
printf '| quit, disk full | | %s |\n' "$(drilled)"
taken_out_told="console lines $(told), notifications $(grep -c 'History is not being saved' "$work/notify.log")"
free_space
start takeout-again
printf '| started again, room | | %s |\n' "$(drilled)"
if ask "$(sentence_of eleven)"; then
  printf '| check 11 again | %s | %s |\n' "$(status_line)" "$(drilled)"
  press "Ctrl+S, room" ctrl+s
  xdotool key Escape; sleep 0.8
else
  printf '| check 11 again | (not selected) | |\n'
fi
quit
printf '| quit | | %s |\n' "$(drilled)"
printf 'take-out on a full disk: %s\n' "$taken_out_told"
grep "can't be saved" "$work"/program-*.log | sed 's/^/  /'
cp "$work"/program-*.log "$work/notify.log" "$out/"
