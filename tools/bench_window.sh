#!/usr/bin/env bash
# Speed and memory of matrix-plane in its window, under Xvfb, with public tools only: the process's
# CPU time from /proc/PID/task/*/schedstat (nanoseconds), its peak RSS from /proc/PID/status
# (VmHWM), what is on the screen from xwd, keys from xdotool.
#
#   tools/bench_window.sh [BUILD_DIR]     (default: build/; needs matrix-plane, matrix-plane-replay
#                                          and tests/window-e2e-helper built there)
#
# Measures, and prints as a Markdown table:
#   - launch to the first prompt on the screen (several launches);
#   - one display at its own pace: the program's CPU time during the trace and while it waits for
#     the final key, each as a share of the wall time;
#   - a key during the trace: from the key to the completed picture on the screen;
#   - peak RSS after all of that;
#   - the cost of one present by presenting path (tools/bench_window_present.cpp, built here).
# A picture "on the screen" is the window's xwd image equal, byte for byte, to a reference image
# taken once and checked pixel for pixel against what matrix-plane-replay computes.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
PROGRAM=$BUILD/matrix-plane
REPLAY=$BUILD/matrix-plane-replay
HELPER=$BUILD/tests/window-e2e-helper
LAUNCHES=${LAUNCHES:-10}
HURRIES=${HURRIES:-15}
for f in "$PROGRAM" "$REPLAY" "$HELPER"; do
  [ -x "$f" ] || { echo "missing $f: build first (cmake --build $BUILD)" >&2; exit 1; }
done
for tool in Xvfb xdotool xwd convert compare g++ pkg-config; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

TMP=$(mktemp -d)
XVFB_PID=
APP_PID=
WID=
cleanup() {
  local pid
  for pid in $APP_PID $XVFB_PID; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$TMP"
}
trap cleanup EXIT

die() { echo "bench_window: $*" >&2; exit 1; }
now_ns() { date +%s%N; }
ms_since() { echo $((($(now_ns) - $1) / 1000000)); }
# sleep_until NS: sleeps until the monotonic-enough wall clock reaches NS.
sleep_until() {
  local left=$(($1 - $(now_ns)))
  [ "$left" -gt 0 ] && sleep "$(printf '%d.%09d' $((left / 1000000000)) $((left % 1000000000)))"
  return 0
}
cpu_ns() {
  local total=0 t
  for t in /proc/"$APP_PID"/task/*/schedstat; do total=$((total + $(cut -d' ' -f1 "$t"))); done
  echo "$total"
}
peak_rss_kb() { awk '/^VmHWM/ {print $2}' "/proc/$APP_PID/status"; }
percent() { awk -v part="$1" -v whole="$2" 'BEGIN { printf "%.3f", 100 * part / whole }'; }

source "$ROOT/tests/e2e/xvfb.sh"
start_xvfb "$TMP" || die "Xvfb did not start: $(cat "$TMP/xvfb.log")"

start_program() {
  (cd "$BUILD" && exec "$PROGRAM" >"$TMP/stdout.txt" 2>"$TMP/stderr.txt") &
  APP_PID=$!
  WID=
  local start
  start=$(now_ns)
  until WID=$(xdotool search --onlyvisible --pid "$APP_PID" --name '^matrix-plane$' 2>/dev/null | head -n 1) && [ -n "$WID" ]; do
    [ "$(ms_since "$start")" -lt 10000 ] || die "no window"
  done
}
focus() { xdotool windowfocus --sync "$WID"; }
stop_program() {
  xdotool type "0 0 0 0" && xdotool key Return
  local start
  start=$(now_ns)
  while kill -0 "$APP_PID" 2>/dev/null; do
    [ "$(ms_since "$start")" -lt 10000 ] || die "the program did not end"
    sleep 0.01
  done
  wait "$APP_PID" || die "exit status $?"
  APP_PID=
}
# wait_xwd REFERENCE MS: polls as fast as xwd goes until the window's image equals REFERENCE.
wait_xwd() {
  local start
  start=$(now_ns)
  until xwd -silent -id "$WID" 2>/dev/null | cmp -s - "$1"; do
    [ "$(ms_since "$start")" -lt "$2" ] || die "the window never showed $(basename "$1")"
  done
}
# capture PNG XWD MS: waits until the window shows PNG (pixel for pixel), keeps its xwd image.
capture() {
  local start
  start=$(now_ns)
  while :; do
    xwd -silent -id "$WID" >"$2" 2>/dev/null || true
    compare -metric AE "xwd:$2" "$1" null: >/dev/null 2>&1 && return 0
    [ "$(ms_since "$start")" -lt "$3" ] || die "the window never showed $(basename "$1")"
    sleep 0.02
  done
}
# wait_graphics MS: until the graphics frame shows (the text screen's top 40 rows are black).
wait_graphics() {
  local start
  start=$(now_ns)
  until [ "$(xwd -silent -id "$WID" 2>/dev/null | convert xwd:- -crop 640x40+0+0 -format '%[fx:maxima]' info: 2>/dev/null)" = 1 ]; do
    [ "$(ms_since "$start")" -lt "$1" ] || die "no graphics screen"
  done
}
type_matrix() {
  xdotool type "1 2" && xdotool key Return && xdotool type -- "-1 0.5" && xdotool key Return
}

# References: the replay tool's display and the first prompt as the helper draws it.
printf '%s\n' 'text 1 2\r' 'text -1 0.5\r' 'text x' >"$TMP/keys"
"$REPLAY" --keys "$TMP/keys" --out "$TMP/replay" >/dev/null 2>&1 || true
[ -f "$TMP/replay/display-1.png" ] || die "the replay tool wrote no display"
"$HELPER" text-picture "$TMP/replay/screen.txt" 0 27 "$TMP/prompt.png"
start_program
focus
capture "$TMP/prompt.png" "$TMP/prompt.xwd" 10000
type_matrix
wait_graphics 10000
xdotool key x
capture "$TMP/replay/display-1.png" "$TMP/display.xwd" 10000
xdotool key y
wait_xwd "$TMP/prompt.xwd" 10000
stop_program

# Launch to the first prompt on the screen.
launches=()
for _ in $(seq "$LAUNCHES"); do
  start=$(now_ns)
  start_program
  wait_xwd "$TMP/prompt.xwd" 10000
  launches+=("$(ms_since "$start")")
  launch_rss=$(peak_rss_kb)
  focus
  stop_program
done
sorted=$(printf '%s\n' "${launches[@]}" | sort -n)
launch_median=$(echo "$sorted" | sed -n "$(((LAUNCHES + 1) / 2))p")
launch_max=$(echo "$sorted" | tail -n 1)

# One display at its own pace: 1 s pause, about 10 s of trace, then 10 s waiting for the key.
start_program
focus
wait_xwd "$TMP/prompt.xwd" 10000
type_matrix
wait_graphics 10000
shown=$(now_ns)
sleep_until $((shown + 1200000000))
cpu1=$(cpu_ns) t1=$(now_ns)
sleep_until $((shown + 10800000000))
cpu2=$(cpu_ns) t2=$(now_ns)
trace_share=$(percent $((cpu2 - cpu1)) $((t2 - t1)))
wait_xwd "$TMP/display.xwd" 10000
done_at=$(now_ns)
trace_ms=$(((done_at - shown) / 1000000))
sleep_until $((done_at + 500000000))
cpu3=$(cpu_ns) t3=$(now_ns)
sleep_until $((t3 + 10000000000))
cpu4=$(cpu_ns) t4=$(now_ns)
wait_share=$(percent $((cpu4 - cpu3)) $((t4 - t3)))
wait_cpu_us=$(((cpu4 - cpu3) / 1000))
xdotool key y
wait_xwd "$TMP/prompt.xwd" 10000

# A key in the middle of the trace: how soon the completed picture is on the screen. The keys land
# at spread-out moments of the pacing schedule (a pacing delay lasts about 95 ms and ends early for
# no key). Then the key that leaves the display: how soon the prompt is on the screen.
hurries=()
leaves=()
for i in $(seq "$HURRIES"); do
  type_matrix
  wait_graphics 10000
  sleep_until $(($(now_ns) + 4000000000 + i * 37000000))
  start=$(now_ns)
  xdotool key --delay 0 x
  wait_xwd "$TMP/display.xwd" 5000
  hurries+=("$(ms_since "$start")")
  start=$(now_ns)
  xdotool key --delay 0 y
  wait_xwd "$TMP/prompt.xwd" 10000
  leaves+=("$(ms_since "$start")")
done
stats() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { printf "%d / %d / %d", v[1], v[int((NR + 1) / 2)], v[NR] }'; }
hurry_stats=$(stats "${hurries[@]}")
leave_stats=$(stats "${leaves[@]}")
peak_rss=$(peak_rss_kb)
stop_program

# One xwd poll, the resolution of every "on the screen" time above.
start_program
focus
wait_xwd "$TMP/prompt.xwd" 10000
start=$(now_ns)
for _ in $(seq 20); do xwd -silent -id "$WID" | cmp -s - "$TMP/prompt.xwd"; done
poll_ms=$(awk -v ns=$(($(now_ns) - start)) 'BEGIN { printf "%.1f", ns / 20 / 1e6 }')
stop_program

# The presenting paths.
read -r -a sdl_flags < <(pkg-config --cflags --libs sdl2)
g++ -O2 -std=c++20 "$ROOT/tools/bench_window_present.cpp" -o "$TMP/present" "${sdl_flags[@]}"
paths=()
for mode in opengl software surface changed; do
  for scale in 1 2; do paths+=("$("$TMP/present" "$mode" "$scale" 2>/dev/null)"); done
done

cat <<EOF
Machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) CPUs; Xvfb 1024x768x24; SDL $(pkg-config --modversion sdl2).

| what | measured | limit |
|---|---|---|
| launch to first prompt on screen (median / max of $LAUNCHES) | $launch_median ms / $launch_max ms | 150 ms |
| CPU time during the trace (1.2 s to 10.8 s after the display showed) | $trace_share % of wall time | 1 % |
| CPU time waiting for the final key (10 s) | $wait_share % of wall time ($wait_cpu_us µs) | 0.1 % |
| display shown to completed picture on screen, no key | $trace_ms ms | (1 s pause + 10 s trace) |
| key during the trace to completed picture on screen (min / median / max of $HURRIES) | $hurry_stats ms | 50 ms |
| key at the final wait to the prompt on screen (min / median / max of $HURRIES) | $leave_stats ms | |
| peak RSS after $((HURRIES + 1)) displays (VmHWM) | $((peak_rss / 1024)) MB ($peak_rss kB) | 60 MB |
| peak RSS at the first prompt | $((launch_rss / 1024)) MB | |

Screen times include starting xdotool (a few ms) and up to one xwd poll of about $poll_ms ms.

One present of a 640x480 picture with one changed pixel (CPU and wall time per present):

| path | scale | CPU ms | wall ms |
|---|---|---|---|
EOF
for line in "${paths[@]}"; do
  read -r mode scale cpu wall <<<"$line"
  echo "| $mode | ${scale}x | $cpu | $wall |"
done
