#!/usr/bin/env bash
# The panel's speed and memory as the X server sees them, beside the floor (a bare Qt
# Quick window of the panel's size opened by a key press of its own), in one run:
#   bench/panel_first_frame.sh [build dir (build/release)] [starts (5)] [openings (100)]
# The floor runs twice: with the software renderer the program draws with, and with Qt
# Quick's default (GL); the three take turns at every start and opening, and the last
# lines give the program's ratios to each floor. Runs itself on a private Xvfb + openbox,
# with a selection in a zenity entry; a scratch home holds the settings of a user past
# onboarding and a closed service address.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${FEXLO_BENCH_X11:-}" ]; then
  export FEXLO_BENCH_X11=1
  exec "$root/tests/support/with-x11.sh" "$0" "$@"
fi
build=$(cd "${1:-$root/build/release}" && pwd)
starts=${2:-5}
openings=${3:-100}
probe="$build/bench/bench_x11_panel_first_frame"
floor="$build/bench/bench_x11_floor_window"
program="$build/app/Fexlo"
for file in "$probe" "$floor" "$program"; do
  [ -x "$file" ] || { echo "missing $file (build the targets Fexlo bench_x11_panel_first_frame bench_x11_floor_window)" >&2; exit 1; }
done

home=$(mktemp -d)
trap 'kill ${source_pid:-} ${keyring_pid:-} 2>/dev/null; rm -rf "$home"' EXIT
mkdir -p "$home/config" "$home/data"
cat > "$home/config/ai.tessolt.fexlo.mac.ini" <<INI
[General]
baseURL=http://127.0.0.1:9/
onboardingDone=true
aiConsentAsked=true

[globalShortcuts]
checkText=Ctrl+Alt+Y
INI

# A session's keyring, unlocked, as at a desktop login (never one that prompts).
echo bench | HOME="$home" XDG_DATA_HOME="$home/data" \
  gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
keyring_pid=$!
for _ in $(seq 1 100); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true' && break
  sleep 0.05
done

# The selection: the whole text of a zenity entry, which has the focus.
zenity --entry --title "Source" --text "Text" --entry-text "Ths sentence has a mistake in it." >/dev/null 2>&1 &
source_pid=$!
window=$(xdotool search --sync --name '^Source$' | head -n1)
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
sleep 0.5
xdotool key --window "$window" ctrl+a

export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data"
# The probe ends every program it started, also when it fails.
"$probe" --starts "$starts" --openings "$openings" \
  --subject floor-software u ready QT_QUICK_BACKEND=software -- "$floor" u \
  --subject floor-gl i ready QT_QUICK_BACKEND= -- "$floor" i \
  --subject fexlo y "watchdog started: checkText=ok" QT_QUICK_BACKEND= -- "$program"
