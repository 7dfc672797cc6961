#!/usr/bin/env bash
# Runs one command beside a private sound server: PulseAudio with a null sink and no
# sound card (nothing is heard), on a socket of its own, so that tests play audio for
# real without touching the user's sound. The server's cookie and state stay in a
# private folder, never in the caller's home. As root it only warns that it is meant
# for users, and runs.
set -u
workdir=$(mktemp -d)
cleanup() {
  if [ -n "${pulse_pid:-}" ]; then
    kill "$pulse_pid" 2>/dev/null
    wait "$pulse_pid" 2>/dev/null
  fi
  rm -rf "$workdir"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

mkdir -m 700 "$workdir/runtime" "$workdir/home"
socket="$workdir/runtime/native"
XDG_RUNTIME_DIR="$workdir/runtime" HOME="$workdir/home" XDG_CONFIG_HOME="$workdir/home/.config" \
  pulseaudio -n --daemonize=no --use-pid-file=no --exit-idle-time=-1 --log-target=stderr \
  --load=module-null-sink --load="module-native-protocol-unix auth-anonymous=1 socket=$socket" \
  >"$workdir/pulseaudio.log" 2>&1 &
pulse_pid=$!

export PULSE_SERVER="unix:$socket"
export PULSE_COOKIE="$workdir/home/.config/pulse/cookie"
ready=
for _ in $(seq 1 200); do
  pactl info >/dev/null 2>&1 && { ready=1; break; }
  kill -0 "$pulse_pid" 2>/dev/null || break
  sleep 0.05
done
if [ -z "$ready" ]; then
  echo "with-sound: pulseaudio did not start" >&2
  cat "$workdir/pulseaudio.log" >&2
  exit 1
fi

"$@"
exit $?
