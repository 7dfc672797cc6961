#!/usr/bin/env bash
# The settings file on a full disk: HOME on a small tmpfs, the program on a private X
# server and session bus (tests/support/with-x11.sh). A first start with room makes the
# store; then the disk is filled and the program started again with no user id in its
# settings, so that its first write (the new user id) is refused. Prints whether that was
# told on the console, how long after the space returns the id is in the file, whether it
# is still there after kill -9, and the exit status on SIGHUP.
# Needs root (mount) and a release build. Usage: bench/trial_settings_full_disk.sh
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${FEXLO_TRIAL_X11:-}" ]; then
  export FEXLO_TRIAL_X11=1
  exec "$root/tests/support/with-x11.sh" "$0" "$@"
fi
program="$root/build/release/app/Fexlo"
work=$(mktemp -d)
home="$work/home"
mkdir -p "$home"
mount -t tmpfs -o size=2m,mode=0755 fexlo-settings-trial "$home" || exit 1
trap 'kill $(jobs -p) 2>/dev/null; wait 2>/dev/null; umount "$home"; rm -rf "$work"' EXIT
mkdir -p "$home/config" "$home/data"
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data"
ini="$home/config/ai.tessolt.fexlo.mac.ini"
printf '[General]\nbaseURL=http://127.0.0.1:9/\nonboardingDone=true\naiConsentAsked=true\naiConsentVersion=1\n' >"$ini"

"$program" >"$work/room.log" 2>&1 & p=$!; sleep 4; kill -TERM $p; wait $p
sed -i '/^userID=/d' "$ini"
dd if=/dev/zero of="$home/filler" bs=4k >/dev/null 2>&1
for k in $(seq 1 100); do : >"$home/f$k" 2>/dev/null || break; done
"$program" >"$work/full.log" 2>&1 & p=$!
sleep 5
printf 'disk full: user id in the file %s, told on the console %s time(s)\n' \
  "$(grep -c '^userID=' "$ini")" "$(grep -c 'could not write its settings file' "$work/full.log")"
rm -f "$home/filler" "$home"/f[0-9]*
for s in $(seq 1 40); do grep -q '^userID=' "$ini" && break; sleep 1; done
printf 'space back: user id in the file %s (after %s s)\n' "$(grep -c '^userID=' "$ini")" "$s"
kill -9 $p; wait $p 2>/dev/null
printf 'after kill -9: user id in the file %s\n' "$(grep -c '^userID=' "$ini")"
"$program" >"$work/hangup.log" 2>&1 & p=$!; sleep 4; kill -HUP $p; wait $p
printf 'SIGHUP: exit status %s\n' "$?"
