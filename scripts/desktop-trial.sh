#!/usr/bin/env bash
# The check road on a desktop like a user's, with real applications: for each of them,
# select a sentence, check it with the shortcut, paste the fix back with Ctrl+Return, and
# read back what the application then holds. Prints one table row per application.
#
# A private session: Xvfb at 1920x1080, openbox, an XEmbed tray at the bottom right
# (trayer), a notification daemon (dunst), an unlocked keyring, scratch HOME and XDG
# folders; all of it ends, and its scratch folder goes, when the trial ends, however it
# ends. The service address is a closed loopback port, so the local helper answers;
# nothing leaves this machine. Needs `scripts/setup.sh --desktop-trial` and a release
# build. Usage: scripts/desktop-trial.sh [OUTDIR] [APP...]  (screenshots go to OUTDIR);
# FEXLO_TRIAL_APPEARANCE=dark runs it in the dark appearance.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
program="$root/build/release/app/Fexlo"
out=$(realpath -m "${1:-$root/build/desktop-trial}")
shift $(( $# > 0 ? 1 : 0 ))
apps=("$@")
[ ${#apps[@]} -gt 0 ] || apps=(mousepad featherpad firefox-esr xterm lxterminal popover placement)
mkdir -p "$out"

work=$(mktemp -d)
. "$root/scripts/private-desktop.sh"
trap 'private_desktop_end; rm -rf "$work"' EXIT
private_desktop "$work" 1920x1080x24
log="$work/program.log"; : >"$log"
sentence="Yesterday I go to office and buy three book."

echo trial | gnome-keyring-daemon --foreground --unlock --components=secrets >"$work/keyring.log" 2>&1 &
trayer --edge bottom --align right --widthtype request --height 28 >/dev/null 2>&1 &
dunst >/dev/null 2>&1 &
# FEXLO_TRIAL_APPEARANCE=dark: a desktop portal that prefers the dark appearance.
if [ "${FEXLO_TRIAL_APPEARANCE:-light}" = dark ]; then
  /usr/bin/python3 -m dbusmock org.freedesktop.portal.Desktop /org/freedesktop/portal/desktop \
    org.freedesktop.portal.Settings >/dev/null 2>&1 &
  for _ in $(seq 1 50); do
    gdbus call --session -d org.freedesktop.portal.Desktop -o /org/freedesktop/portal/desktop \
      -m org.freedesktop.DBus.Mock.AddMethod org.freedesktop.portal.Settings Read ss v \
      'ret = dbus.UInt32(1, variant_level=1)' >/dev/null 2>&1 && break
    sleep 0.1
  done
fi
sleep 1

trial_settings http://127.0.0.1:9/

QT_LOGGING_RULES="ai.tessolt.fexlo.mac.observe.debug=true;${FEXLO_TRIAL_LOG_RULES:-}" "$program" >"$log" 2>&1 &
program_pid=$!
for _ in $(seq 1 200); do grep -q "watchdog started" "$log" && break; sleep 0.1; done

checks() { grep -o 'store: checks=[0-9]*' "$log" | tail -1 | cut -d= -f2; }
corrected() { grep 'store: checks=' "$log" | tail -1 | sed -e 's/.* corrected=//' -e 's/ source=.*//'; }
wait_for() { local limit=$1; shift; for _ in $(seq 1 $((limit * 10))); do "$@" && return 0; sleep 0.1; done; return 1; }
# Waited for with a limit: an application that failed to start never shows one.
visible_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 | grep .; }
window_of() { wait_for 30 visible_window "$1"; }
shot() { import -window root "$out/$1.png" 2>/dev/null; }
clipboard() { xclip -o -selection clipboard 2>/dev/null; }
tray_icon_shown() {
  local width
  width=$(xwininfo -root -tree | sed -n 's/.*("panel" "trayer")  *\([0-9]*\)x.*/\1/p' | head -1)
  [ "${width:-0}" -gt 10 ]
}
answered() { [ "$(checks)" = "$before" ] && return 1; grep 'panel text:' "$log" | tail -1 | grep -q ' | Copy | '; }

# The road for one application: $1 name, $2 window title pattern, $3 select action,
# $4 read-back action (prints what the application holds).
road() {
  local name=$1 title=$2 select=$3 readback=$4 window selected=no answer=no pasted=no held fix
  window=$(window_of "$title")
  if [ -z "$window" ]; then printf '| %s | no window | | |\n' "$name"; return; fi
  xdotool windowactivate --sync "$window"; sleep 0.5
  printf 'SENTINEL' | xclip -selection clipboard -loops 0 >/dev/null 2>&1 &
  # PRIMARY may still hold the same sentence from the application before.
  printf 'none' | xclip -selection primary -loops 0 >/dev/null 2>&1 &
  sleep 0.3
  $select "$window"
  sleep 0.5
  before=$(checks)
  xdotool key --clearmodifiers ctrl+alt+y
  if wait_for 30 answered; then answer=yes; fi
  # Read: the check stored holds the sentence as the application had it.
  [ "$answer" = yes ] && grep 'store: checks=' "$log" | tail -1 | grep -qF "original=$sentence" && selected=yes
  fix=$(corrected)
  shot "$name-1-answer"
  xdotool key --clearmodifiers ctrl+Return
  sleep 2
  shot "$name-2-pasted"
  local clip; clip=$(clipboard)
  held=$($readback "$window")
  [[ "$held" == *"$fix"* && "$held" != *"$sentence"* && -n "$fix" ]] && pasted=yes
  printf '| %s | %s | %s | %s | clipboard after: %s; fix: "%s"; holds: "%s" |\n' \
    "$name" "$selected" "$answer" "$pasted" "$clip" "$fix" "$(printf '%s' "$held" | tr '\n' '/')"
}

select_all() { xdotool key --clearmodifiers ctrl+a; }
save_and_read() { xdotool key --clearmodifiers ctrl+s; sleep 1; cat "$work/note-$current_app.txt"; }
click_and_select_all() { xdotool mousemove --window "$1" 200 150 click 1; sleep 0.3; select_all "$1"; }
copy_all() { xdotool key --clearmodifiers ctrl+a; sleep 0.3; xdotool key --clearmodifiers ctrl+c; sleep 0.5; clipboard; }
triple_click_line() {
  local y
  for y in $(seq 4 6 120); do
    xdotool mousemove --window "$1" 40 "$y" click --repeat 3 --delay 60 1
    sleep 0.3
    [[ "$(xclip -o -selection primary 2>/dev/null)" == "$sentence"* ]] && return
  done
}
terminal_log() { xdotool key --clearmodifiers Return; sleep 1; grep '^got:' "$work/terminal.log" | tail -1 | cut -c5-; }

printf '| application | select | answer | paste back | notes |\n|---|---|---|---|---|\n'
for app in "${apps[@]}"; do
  current_app=$app
  case "$app" in
    mousepad|featherpad)
      printf '%s\n' "$sentence" >"$work/note-$app.txt"
      "$app" "$work/note-$app.txt" >/dev/null 2>&1 &
      pid=$!
      sleep 3
      road "$app" "note-$app" select_all save_and_read
      kill $pid 2>/dev/null ;;
    firefox-esr)
      profile="$work/firefox"
      mkdir -p "$profile"
      cat >"$profile/user.js" <<EOF
user_pref("network.proxy.type", 1);
user_pref("network.proxy.http", "127.0.0.1");
user_pref("network.proxy.http_port", 9);
user_pref("network.proxy.ssl", "127.0.0.1");
user_pref("network.proxy.ssl_port", 9);
user_pref("network.proxy.no_proxies_on", "");
user_pref("app.update.enabled", false);
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("toolkit.telemetry.enabled", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("browser.aboutwelcome.enabled", false);
EOF
      printf '<html><head><title>Note</title></head><body><textarea id=t rows=8 cols=60 autofocus>%s</textarea></body></html>' \
        "$sentence" >"$work/note.html"
      firefox-esr --no-remote --profile "$profile" "file://$work/note.html" >/dev/null 2>&1 &
      pid=$!
      sleep 8
      road firefox-esr "Note" click_and_select_all copy_all
      kill $pid 2>/dev/null ;;
    popover)
      # The tray icon sits in trayer's strip at the bottom right corner: a click opens the
      # popover inside the screen, a second click on the icon closes it. The strip is 2
      # pixels wide until the icon is in it, a moment after the program is up.
      if ! wait_for 30 tray_icon_shown; then printf '| popover | | | | no tray icon |\n'; continue; fi
      xdotool mousemove 1908 1067 click 1; sleep 1.5
      shot popover-1-open
      xdotool mousemove 1908 1067 click 1; sleep 1.5
      shot popover-2-closed
      printf '| popover | | | | look at popover-1-open and popover-2-closed |\n'
      continue ;;
    placement)
      # Six openings with the translate shortcut: where the panel was put each time.
      shown=$(grep -c 'panel shown frame' "$log")
      seen=""
      for opening in 1 2 3 4 5 6; do
        xdotool key --clearmodifiers ctrl+alt+u; sleep 1.2
        # Where the window is on the screen once it has settled, as the user sees it.
        panel=$(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null | while read -r w; do
          xwininfo -id "$w" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} END{if (w > 100) print x "," y}'
        done | head -1)
        seen="$seen $panel"
        shot "placement-$opening"
        xdotool key Escape; sleep 0.8
      done
      frames=$(grep -o 'panel shown frame={{[0-9, -]*}' "$log" | tail -n +$((shown + 1)) | sed 's/panel shown frame=//' | sort | uniq -c | tr -s ' ' | tr '\n' ';')
      printf '| placement | | | | translate shortcut, six openings; on screen at:%s; logged at show: %s |\n' "$seen" "$frames"
      continue ;;
    xterm|lxterminal)
      : >"$work/terminal.log"
      printf 'clear\nprintf "%%s\\n" "%s"\nwhile :; do IFS= read -r line && printf "got:%%s\\n" "$line" >> "%s"; done\n' \
        "$sentence" "$work/terminal.log" >"$work/terminal.sh"
      if [ "$app" = xterm ]; then
        xterm -T Reader -geometry 80x12+40+40 -e sh "$work/terminal.sh" &
      else
        lxterminal --no-remote --title=Reader --geometry=80x12 --command="sh $work/terminal.sh" &
      fi
      pid=$!
      sleep 3
      road "$app" "Reader" triple_click_line terminal_log
      kill $pid 2>/dev/null ;;
  esac
  sleep 1
done
kill $program_pid 2>/dev/null
cp "$log" "$out/program.log"
