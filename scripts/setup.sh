#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Fexlo needs.
# Idempotent: when everything is already there it only asks dpkg and returns.
# --desktop-trial adds the editors and browser that a trial on a user-like desktop drives
# (scripts/desktop-trial.sh); the test command doesn't need them.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev git ccache libbenchmark-dev
  # Qt 6 and friends
  qt6-base-dev qt6-declarative-dev qt6-charts-dev qt6-multimedia-dev qt6-tools-dev
  qt6-shadertools-dev libqt6svg6 qt6-image-formats-plugins
  qml6-module-qtqml qml6-module-qtqml-workerscript qml6-module-qtqml-models
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-shapes qml6-module-qtquick-templates qml6-module-qtquick-window
  qml6-module-qtcharts qml6-module-qtmultimedia qml6-module-qttest
  libqt6sql6-sqlite libsqlite3-dev libgl-dev libfontconfig-dev
  qcoro-qt6-dev qtkeychain-qt6-dev libsecret-1-0 libicu-dev
  # speech audio: Qt Multimedia plays through GStreamer (WAV, MP3 and Ogg decoders)
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  # a sound server for the tests that play audio (a private one with a null sink), and
  # GStreamer's sink and device list for it
  pulseaudio pulseaudio-utils gstreamer1.0-pulseaudio
  # X11
  libxcb1-dev libxcb-xtest0-dev libxcb-xfixes0-dev libxcb-xkb-dev libxcb-res0-dev
  libxcb-keysyms1-dev libxcb-damage0-dev libx11-dev libxtst-dev
  # test harness
  xvfb openbox xdotool xclip x11-utils x11-xkb-utils zenity dbus dbus-x11 gnome-keyring libsecret-tools
  xterm lxterminal trayer dunst
  python3 python3-dbusmock imagemagick tzdata
  # fonts: icons, the fourteen languages, emoji
  fonts-material-design-icons-iconfont fonts-noto-core fonts-noto-color-emoji
  fonts-wqy-microhei fonts-lohit-deva fonts-dejavu-core
)
if [ "${1:-}" = --desktop-trial ]; then
  PACKAGES+=(mousepad featherpad firefox-esr)
fi

# One dpkg query for all of them: a check that finds everything installed stays fast.
# A package counts as there when it is unpacked and configured; one whose triggers have
# not run yet (another apt is still at work) is there too, and is not installed again.
declare -A installed=()
while read -r name want flag status; do
  [ "$flag" = ok ] && [ "$want" != purge ] || continue
  case "$status" in
    installed|triggers-pending|triggers-awaited) installed[${name%%:*}]=1 ;;
  esac
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)
missing=()
for p in "${PACKAGES[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# Another apt (unattended upgrades right after boot, say) may hold the locks: wait for them
# for up to ten minutes instead of failing.
lock_wait=600
apt_options=(-o "DPkg::Lock::Timeout=$lock_wait")

# The package lists' lock is not covered by that option on every apt: retry while it is held.
update_lists() {
  local waited=0 output
  while :; do
    if output=$($SUDO apt-get "${apt_options[@]}" update -qq 2>&1); then
      return 0
    fi
    if ! grep -q 'Could not get lock' <<<"$output" || [ "$waited" -ge "$lock_wait" ]; then
      printf '%s\n' "$output" >&2
      return 1
    fi
    [ "$waited" -eq 0 ] && echo "setup: another apt holds the package lists; waiting"
    sleep 5
    waited=$((waited + 5))
  done
}

echo "setup: installing ${#missing[@]} packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
update_lists
$SUDO apt-get "${apt_options[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "setup: done"
