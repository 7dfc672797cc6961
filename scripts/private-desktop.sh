# Sourced by the trial scripts: a private desktop for the program, in the calling shell. In
# the folder WORK: Xvfb at GEOMETRY (its log in WORK), a session bus, scratch HOME and XDG
# folders under WORK/home (which may already exist, e.g. as a mount), and openbox, waited
# for. Exports DISPLAY, the bus's address and the folders.
#   private_desktop WORK GEOMETRY   (GEOMETRY like 1920x1080x24)
# The caller ends it with private_desktop_end from its EXIT trap, which bash runs also when
# the script fails or is stopped (Ctrl+C, SIGTERM, SIGHUP). Everything runs in this one
# shell so that the trap reaches all of it: a script that handed itself over (exec
# dbus-run-session, say) never runs its trap, and one that waits on a child session can't
# reach what runs inside it.
private_desktop() {
  local work=$1 geometry=$2
  # Ctrl+C ends the script once the command it hit returns. Left to itself, bash goes on
  # when that command catches the signal and exits as usual (ImageMagick's import does),
  # and the rest of the script would run against a desktop the same Ctrl+C has ended.
  trap 'exit 130' INT
  exec 3>"$work/display"
  Xvfb -displayfd 3 -nolisten tcp -screen 0 "$geometry" >"$work/xvfb.log" 2>&1 &
  exec 3>&-
  for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  export DISPLAY=":$(head -n1 "$work/display")"
  exec 3>"$work/bus"
  dbus-daemon --session --nofork --print-address=3 >"$work/bus.log" 2>&1 &
  exec 3>&-
  for _ in $(seq 1 100); do [ -s "$work/bus" ] && break; sleep 0.05; done
  export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")
  export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
  export XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/runtime"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
  unset WAYLAND_DISPLAY QT_QPA_PLATFORM
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  # Up once it has set _NET_SUPPORTING_WM_CHECK; on a busy machine it now and then fails to
  # open the display, and then there is nothing to wait for.
  local wm=$!
  for _ in $(seq 1 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "$wm" 2>/dev/null || break
    sleep 0.05
  done
}

# Ends every process the shell has started and waits for them: the desktop and what ran on
# it. Found by parent, since `jobs -p` names only the first command of a pipeline.
private_desktop_end() {
  local children
  children=$(ps -o pid= --ppid $$)
  [ -z "$children" ] || kill $children 2>/dev/null
  wait 2>/dev/null
}

# The program's settings for a trial: set up and agreed to, the service at URL, the check
# shortcut Ctrl+Alt+Y and the translate shortcut Ctrl+Alt+U.
#   trial_settings URL
trial_settings() {
  cat >"$XDG_CONFIG_HOME/ai.tessolt.fexlo.mac.ini" <<SETTINGS
[General]
baseURL=$1
onboardingDone=true
aiConsentAsked=true
aiConsentVersion=1
authLegacyInstall=false

[globalShortcuts]
checkText=Ctrl+Alt+Y
translateText=Ctrl+Alt+U
SETTINGS
}

# A terminal titled "Reader" at the top left that shows, alone, each line written to the
# fifo WORK/lines; it starts with LINE.
#   trial_reader WORK LINE
trial_reader() {
  local work=$1
  mkfifo "$work/lines"
  # A read that meets only the end of the last writer's data (the loop can open the fifo
  # again before that writer has closed it) shows nothing new.
  printf 'while :; do read -r line <"%s" || continue; clear; printf "%%s\\n" "$line"; done\n' "$work/lines" >"$work/terminal.sh"
  xterm -T Reader -geometry 80x12+40+40 -e sh "$work/terminal.sh" &
  printf '%s\n' "$2" >"$work/lines"
}
