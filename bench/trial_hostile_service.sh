#!/usr/bin/env bash
# The program against a hostile service, as a user meets it: a stand-in on 127.0.0.1
# answers the health probe and the device token, and on the path being tried sends
# "HTTP/1.1 200 OK", "Content-Type: text/event-stream" and then header lines of 1,000
# bytes that never end, never the blank line that ends the head: as fast as the socket
# takes them, or one every 100 ms. On a private X session (Xvfb, openbox, a private
# session bus), in a network namespace of its own that holds only loopback.
#   1. a check of a sentence in a terminal; /correct floods; Escape 2.5 s after the shortcut.
#   2. the same with a line every 100 ms (the head stays within its bound for 6 s).
#   3. no user action; /health floods; 70 s.
# Prints per part: when the stand-in saw each flooded connection closed (after its request,
# and after Escape), the connections still open 1 s after Escape, what the panel said, the
# program's CPU over the 3 s after Escape (part 3: after the first probe ended), the health
# requests (part 3) and the program's peak memory.
# Needs root (the namespace) and a release build. Usage: bench/trial_hostile_service.sh [OUTDIR]
# (the program's and the stand-in's logs go to OUTDIR; FEXLO_PROGRAM names another build).
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
program=${FEXLO_PROGRAM:-$root/build/release/app/Fexlo}
out=$(realpath -m "${1:-$root/build/trial-hostile-service}")
mkdir -p "$out"

if [ -z "${FEXLO_TRIAL_NETNS:-}" ]; then
  FEXLO_TRIAL_NETNS=1 exec unshare --net -- "$0" "$out"
fi
ip link set lo up || exit 1
work=$(mktemp -d)
. "$root/scripts/private-desktop.sh"
trap 'private_desktop_end; rm -rf "$work"' EXIT
private_desktop "$work" 1280x800x24

# Not the development address (127.0.0.1:8787): the settings never keep that one.
port=18787
ticks=$(getconf CLK_TCK)
sentence='Yesterday I go to office and buy one book.'

cat >"$work/standin.py" <<'EOF'
import select, socket, sys, threading, time
port, flooded, pace, log = int(sys.argv[1]), sys.argv[2], sys.argv[3], open(sys.argv[4], "a", buffering=1)
line = b"X-Filler: " + b"z" * 988 + b"\r\n"
def say(*words):
    log.write("%.3f %s\n" % (time.time(), " ".join(str(w) for w in words)))
def request_of(c):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = c.recv(65536)
        if not chunk:
            return None
        data += chunk
    head, _, body = data.partition(b"\r\n\r\n")
    lines = head.split(b"\r\n")
    length = 0
    for field in lines[1:]:
        name, _, value = field.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value.strip())
    while len(body) < length:
        chunk = c.recv(65536)
        if not chunk:
            return None
        body += chunk
    method, target = lines[0].decode().split(" ")[:2]
    return method, target.split("?")[0]
def answer(c, status, body):
    c.sendall(b"HTTP/1.1 %d X\r\nContent-Type: application/json\r\nContent-Length: %d\r\n"
              b"Connection: close\r\n\r\n%s" % (status, len(body), body))
def serve(c, n):
    path, sent = "?", 0
    try:
        asked = request_of(c)
        if not asked:
            return
        method, path = asked
        say("request", n, method, path)
        if path == flooded:
            c.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n")
            while True:
                if pace == "fast":
                    c.sendall(line * 64)
                    sent += 64 * len(line)
                    continue
                # A closed connection reads as ready with nothing in it.
                ready, _, _ = select.select([c], [], [], float(pace))
                if ready and not c.recv(1):
                    break
                c.sendall(line)
                sent += len(line)
        elif path.endswith("/health"):
            answer(c, 200, b'{"ok":true}')
        elif path.endswith("/auth/device"):
            answer(c, 200, b'{"token":"t-trial","user_id":"u-trial"}')
        elif path.endswith("/me"):
            answer(c, 200, b'{"user_id":"u-trial"}')
        else:
            answer(c, 404, b'{"error":"not_found"}')
    except OSError:
        pass
    finally:
        if path == flooded:
            say("closed", n, path, sent)
        c.close()
listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", port))
listener.listen(16)
count = 0
while True:
    c, _ = listener.accept()
    count += 1
    threading.Thread(target=serve, args=(c, count), daemon=True).start()
EOF

gnome-keyring-daemon --foreground --unlock --components=secrets <<<trial >"$work/keyring.log" 2>&1 &
dunst >/dev/null 2>&1 &
trial_settings "http://127.0.0.1:$port/"
trial_reader "$work" "$sentence"
sleep 2

now() { date +%s.%N; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$program_pid/stat"; }
# Percent of a core used since $1 ticks, over $2 seconds.
cpu_since() { awk -v d=$(($(cpu_ticks) - $1)) -v t="$ticks" -v s="$2" 'BEGIN { printf "%.1f%%", 100 * d / (s * t) }'; }
cpu_over_3s() { local before; before=$(cpu_ticks); sleep 3; cpu_since "$before" 3; }
peak() { awk '/VmHWM/ { printf "%.0f MB", $2 / 1024 }' "/proc/$program_pid/status"; }
open_connections() { ss -Htn state established "( dport = :$port )" | wc -l; }
# "n1 +0.12s n2 +0.80s": each flooded connection's close, in seconds after time $1.
closes_after() {
  awk -v t="$1" '$2 == "closed" { printf "#%s %+.2fs ", $3, $1 - t }' "$standin_log"
}
requests_of() { awk -v p="$1" '$2 == "request" && $5 == p' "$standin_log" | wc -l; }
start() {
  standin_log="$work/standin-$1.log"; log="$work/program-$1.log"
  : >"$standin_log"; : >"$log"
  python3 "$work/standin.py" "$port" "$2" "$3" "$standin_log" 2>>"$work/standin-errors.log" &
  standin_pid=$!
  for _ in $(seq 1 50); do ss -Htln "( sport = :$port )" | grep -q . && break; sleep 0.1; done
  started=$(now)
  QT_LOGGING_RULES="ai.tessolt.fexlo.mac.observe.debug=true" "$program" >"$log" 2>&1 &
  program_pid=$!
  for _ in $(seq 1 200); do grep -q "watchdog started" "$log" && break; sleep 0.1; done
}
stop() {
  kill -TERM "$program_pid"; wait "$program_pid" 2>/dev/null
  kill "$standin_pid"; wait "$standin_pid" 2>/dev/null
}
select_sentence() {
  local window y
  window=$(xdotool search --onlyvisible --name Reader | head -1)
  xdotool windowactivate --sync "$window"; sleep 0.3
  for y in $(seq 4 6 60); do
    xdotool mousemove --window "$window" 40 "$y" click --repeat 3 --delay 60 1; sleep 0.2
    [[ "$(xclip -o -selection primary 2>/dev/null)" == "$sentence"* ]] && return 0
  done
  return 1
}
# A check of the sentence, Escape 2.5 s after the shortcut.
check_part() {
  local name=$1 pace=$2 pressed escaped before open cpu said
  start "${name%%.*}" /correct "$pace"
  # The first health check has found the service.
  for _ in $(seq 1 100); do [ "$(requests_of /health)" -gt 0 ] && break; sleep 0.1; done
  sleep 1
  select_sentence || { printf '| %s | (not selected) |\n' "$name"; stop; return; }
  pressed=$(now)
  xdotool key --clearmodifiers ctrl+alt+y
  sleep 2.5
  said=$(grep -o "panel text:.*" "$log" | tail -1 | cut -c13-170)
  escaped=$(now)
  xdotool key Escape
  before=$(cpu_ticks)
  sleep 1; open=$(open_connections)
  sleep 2; cpu=$(cpu_since "$before" 3)
  printf '| %s | %s | %s | %s | %s | %s |\n' "$name" "$(closes_after "$pressed")" "$(closes_after "$escaped")" \
    "$open" "$cpu" "$(peak)"
  printf '  panel at Escape: %s\n' "${said:-(no panel text)}"
  stop
}

printf '| part | closed after the shortcut | closed after Escape | open 1 s after Escape | CPU 3 s after Escape | peak memory |\n'
printf '|---|---|---|---|---|---|\n'
check_part "1. /correct floods its head" fast
check_part "2. /correct, a head line per 100 ms" 0.1

start "3-health" /health fast
for _ in $(seq 1 100); do grep -q ' closed ' "$standin_log" && break; sleep 0.1; done
first_closed=$(awk '$2 == "closed" { print $1; exit }' "$standin_log")
first_asked=$(awk '$2 == "request" { print $1; exit }' "$standin_log")
cpu=$(cpu_over_3s)
while [ "$(awk -v s="$started" -v n="$(now)" 'BEGIN { print (n - s < 70) }')" = 1 ]; do sleep 1; done
printf '\n3. /health floods its head, no user action, 70 s:\n'
printf '  first probe closed %s after its request; CPU over the next 3 s %s\n' \
  "$(awk -v a="$first_asked" -v c="$first_closed" 'BEGIN { if (c == "") print "never"; else printf "%.3f s", c - a }')" "$cpu"
printf '  health requests at (s after start): %s\n' \
  "$(awk -v s="$started" '$2 == "request" && $5 == "/health" { printf "%.1f ", $1 - s }' "$standin_log")"
printf '  connections open now: %s; CPU over 3 s now: %s; peak memory: %s\n' "$(open_connections)" "$(cpu_over_3s)" "$(peak)"
stop
cp "$work"/program-*.log "$work"/standin-*.log "$out/"
