#!/usr/bin/env bash
# How fast the program ends on SIGTERM, and with which exit status: started with a
# scratch home (AI services on, the service's address closed) on a private Xvfb +
# openbox, sent SIGTERM 100 ms after launch (while it starts up), once it is up (its
# hotkey watchdog has started) and 3 s after launch (settled); each without a running
# Secret Service (the bus starts one on demand, locked) and with an unlocked one.
#   bench/quit_on_signal.sh [build dir (build/release)] [runs per series (10)]
# Prints one line per series: the exit statuses seen, and the milliseconds from launch
# to ready and from SIGTERM to exit (median and largest).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${FEXLO_BENCH_X11:-}" ]; then
  export FEXLO_BENCH_X11=1
  exec "$root/tests/support/with-x11.sh" "$0" "$@"
fi
build=$(cd "${1:-$root/build/release}" && pwd)
runs=${2:-10}
program="$build/app/Fexlo"
[ -x "$program" ] || { echo "missing $program (build the target Fexlo)" >&2; exit 1; }

home=$(mktemp -d)
trap 'kill ${keyring_pid:-} ${program_pid:-} 2>/dev/null; rm -rf "$home"' EXIT
mkdir -p "$home/config" "$home/data"
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data"

now_ms() { echo $(($(date +%s%N) / 1000000)); }

settings() {
  rm -rf "$home/config" "$home/data"
  mkdir -p "$home/config" "$home/data"
  cat > "$home/config/ai.tessolt.fexlo.mac.ini" <<INI
[General]
baseURL=http://127.0.0.1:9/
onboardingDone=true
aiConsentAsked=true
aiConsentVersion=1
INI
}

# One run: launch, wait for the watchdog line (or `delay` ms), SIGTERM, wait for the end.
# Prints "<status> <launch to signal ms> <signal to exit ms>".
run_once() {
  local delay=$1 log="$home/program.log" started signalled ended status
  settings
  started=$(now_ms)
  "$program" 2>"$log" &
  program_pid=$!
  if [ "$delay" = ready ]; then
    for _ in $(seq 1 2000); do
      grep -q "watchdog started" "$log" 2>/dev/null && break
      sleep 0.005
    done
  else
    sleep "$(awk -v ms="$delay" 'BEGIN {printf "%.3f", ms / 1000}')"
  fi
  signalled=$(now_ms)
  kill -TERM "$program_pid"
  status=0
  wait "$program_pid" || status=$?
  ended=$(now_ms)
  program_pid=
  echo "$status $((signalled - started)) $((ended - signalled))"
}

series() {
  local label=$1 delay=$2 results
  results=$(for _ in $(seq 1 "$runs"); do run_once "$delay"; done)
  local statuses to_signal to_exit
  statuses=$(echo "$results" | awk '{print $1}' | sort -n | uniq -c | awk '{printf "%s×%s ", $1, $2}')
  to_signal=$(echo "$results" | awk '{print $2}' | sort -n | awk '{a[NR]=$1} END {printf "median %d max %d", a[int((NR+1)/2)], a[NR]}')
  to_exit=$(echo "$results" | awk '{print $3}' | sort -n | awk '{a[NR]=$1} END {printf "median %d max %d", a[int((NR+1)/2)], a[NR]}')
  printf '%-34s exit status %s| launch to SIGTERM ms: %s | SIGTERM to exit ms: %s\n' "$label" "$statuses" "$to_signal" "$to_exit"
}

series "no Secret Service, during start" 100
series "no Secret Service, once up" ready
series "no Secret Service, settled (3 s)" 3000

# A session's keyring, unlocked, as at a desktop login (never one that prompts).
echo bench | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
keyring_pid=$!
for _ in $(seq 1 100); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true' && break
  sleep 0.05
done
series "session keyring, during start" 100
series "session keyring, once up" ready
series "session keyring, settled (3 s)" 3000
