# Sourced by the trial scripts: a private X session for the program. In the folder WORK:
# Xvfb at GEOMETRY (its log in WORK), scratch HOME and XDG folders under WORK/home (which
# may already exist, e.g. as a mount), and openbox, waited for. Exports DISPLAY and the
# folders; the caller ends the background jobs.
#   private_desktop WORK GEOMETRY   (GEOMETRY like 1920x1080x24)
private_desktop() {
  local work=$1 geometry=$2
  exec 3>"$work/display"
  Xvfb -displayfd 3 -nolisten tcp -screen 0 "$geometry" >"$work/xvfb.log" 2>&1 &
  exec 3>&-
  for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  export DISPLAY=":$(head -n1 "$work/display")"
  export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
  export XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/runtime"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
  unset WAYLAND_DISPLAY QT_QPA_PLATFORM
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  for _ in $(seq 1 200); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.05; done
}
