#!/usr/bin/env bash
# One end-to-end test of the window device, as a person would use the program: matrix-plane runs in
# its window on a private Xvfb display, keys are typed with xdotool, and the window's pictures
# (xwd) must equal, pixel for pixel, what matrix-plane-replay computes for the same keys.
#
#   window_e2e.sh CASE BUILD_DIR HELPER [GIF_FRAMES]
#   window_e2e.sh --list         the names of the cases, one a line
#
# Every wait polls for the state it expects, with a bound (wait_for). Every process started here is
# stopped by its PID on the way out. Status 77: Xvfb or xdotool is not installed (the test is
# skipped).
set -uo pipefail

[ "${1:-}" = --list ] && exec awk -f "$(dirname "${BASH_SOURCE[0]}")/list_cases.awk" "${BASH_SOURCE[0]}"
CASE=$1
BUILD=$(cd "$2" && pwd)
HELPER=$3
GIF_FRAMES=${4:-}  # tests/gif's reader, for the animation case
PROGRAM=$BUILD/matrix-plane
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# In a sanitizer build, leaks in the libraries below SDL are not the program's.
export LSAN_OPTIONS="suppressions=$HERE/window_lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
REPLAY=$BUILD/matrix-plane-replay

for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (Debian packages xvfb, xdotool)"
    exit 77
  fi
done
for tool in xwd convert compare identify; do
  command -v "$tool" >/dev/null 2>&1 || {
    echo "FAIL: $tool is missing (Debian packages x11-apps, imagemagick)"
    exit 1
  }
done

TMP=$(mktemp -d)
XVFB_PID=
APP_PID=
WM_PID=
WID=
SHOT=0
SHOT_FILE=

cleanup() {
  local pid
  for pid in $APP_PID $WM_PID $XVFB_PID; do
    if kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null
      # Give it a moment to go, then make sure.
      for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.02; done
      kill -KILL "$pid" 2>/dev/null
    fi
    wait "$pid" 2>/dev/null
  done
  rm -rf "$TMP"
}
trap cleanup EXIT

fail() {
  echo "FAIL ($CASE): $*"
  local keep=$BUILD/e2e-window-failed/$CASE
  rm -rf "$keep" && mkdir -p "$keep" && cp -r "$TMP"/. "$keep"/ 2>/dev/null
  [ -n "$WID" ] && xwd -silent -id "$WID" 2>/dev/null | convert xwd:- "png:$keep/last.png" 2>/dev/null
  echo "  pictures and outputs kept in $keep"
  exit 1
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# wait_for SECONDS WHAT COMMAND...: runs COMMAND until it succeeds; after SECONDS the test fails,
# timed out waiting for WHAT (and saying what COMMAND saw last, when it set SEEN).
SEEN=
wait_for() {
  local bound=$(($1 * 1000)) what=$2 start
  shift 2
  SEEN=
  start=$(now_ms)
  until "$@"; do
    (($(now_ms) - start < bound)) || fail "timed out waiting for $what${SEEN:+ (last seen: $SEEN)}"
    sleep 0.05
  done
}

# open_display [SIZE]: a private X display, 1024x768 unless SIZE says otherwise.
source "$HERE/xvfb.sh"
open_display() { start_xvfb "$TMP" "$@" || fail "Xvfb did not start: $(cat "$TMP/xvfb.log")"; }

# start_program [ARGUMENT...]: $RUN_PROGRAM (default: the build's program) in $RUN_DIR (default: the
# build folder, where EGAVGA.BGI is), standard input from /dev/null, standard output and error into
# $TMP; $CLOSED (1 or 2) starts it with that stream closed, as some launchers do, and $WRAP (an
# array) is a command that execs it in its place (so that its PID is the program's).
RUN_PROGRAM=$PROGRAM
RUN_DIR=
CLOSED=
WRAP=()
start_program() {
  (
    cd "${RUN_DIR:-$BUILD}" || exit 1
    exec </dev/null >"$TMP/stdout.txt" 2>"$TMP/stderr.txt"
    case $CLOSED in
    1) exec 1>&- ;;
    2) exec 2>&- ;;
    esac
    exec "${WRAP[@]}" "$RUN_PROGRAM" "$@"
  ) &
  APP_PID=$!
  WID=$(timeout 30 xdotool search --sync --onlyvisible --pid "$APP_PID" --name '^matrix-plane$' |
    head -n 1)
  [ -n "$WID" ] || fail "no window of the program appeared"
  xdotool windowfocus --sync "$WID" || fail "cannot focus the window"
}

# replay NAME LINES...: runs the replay tool on the key lines given; its output lands in $TMP/NAME.
# $REPLAY_OPTIONS (an array) are more options for it.
REPLAY_OPTIONS=()
replay() {
  local name=$1
  shift
  printf '%s\n' "$@" >"$TMP/$name.keys"
  "$REPLAY" "${REPLAY_OPTIONS[@]}" --keys "$TMP/$name.keys" --out "$TMP/$name" >"$TMP/$name.log" 2>&1
  [ -f "$TMP/$name/screen.txt" ] || fail "the replay tool failed: $(cat "$TMP/$name.log")"
}

# text_picture NAME ROW COLUMN: the expected window picture for the replay's final text screen.
text_picture() {
  "$HELPER" text-picture "$TMP/$1/screen.txt" "$2" "$3" "$TMP/$1/text.png" ||
    fail "the helper could not draw the text picture"
}

# take_shot: the window's picture now, into a new file named by $SHOT_FILE.
take_shot() {
  SHOT=$((SHOT + 1))
  SHOT_FILE=$TMP/shot-$SHOT.png
  xwd -silent -id "$WID" 2>/dev/null | convert xwd:- "png:$SHOT_FILE" 2>/dev/null
}

# same A B: true when the two pictures have the same size and every pixel the same colour.
same() {
  [ "$(identify -format '%wx%h' "$1" 2>/dev/null)" = "$(identify -format '%wx%h' "$2" 2>/dev/null)" ] &&
    compare -metric AE "$1" "$2" null: >/dev/null 2>&1
}

program_running() { kill -0 "$APP_PID" 2>/dev/null; }

# shows EXPECTED [GEOMETRY FACTOR]: the window's picture (cropped to GEOMETRY and scaled down by
# the sample factor, when given) equals EXPECTED; the test fails if the program has ended.
shows() {
  local expected=$1 crop=${2:-} factor=${3:-} file
  take_shot
  file=$SHOT_FILE
  SEEN=$file
  if [ -n "$crop" ]; then
    convert "$file" -crop "$crop" +repage ${factor:+-sample "$factor"} "$file.cut.png" && file=$file.cut.png
  fi
  same "$file" "$expected" && return 0
  program_running || fail "the program ended while the window did not show $(basename "$expected")"
  return 1
}

# wait_picture EXPECTED SECONDS [GEOMETRY FACTOR]: until the window shows EXPECTED.
wait_picture() { wait_for "$2" "the window to show $(basename "$1")" shows "$1" "${@:3}"; }

# The graphics screen shows: the text screen has black bars above and below; the graphics frame
# has its vertical axis there.
graphics_shown() {
  take_shot
  [ "$(convert "$SHOT_FILE" -crop 640x40+0+0 -format '%[fx:maxima]' info: 2>/dev/null)" != 0 ]
}
wait_graphics() { wait_for "$1" "the graphics screen" graphics_shown; }

title_is() {
  SEEN=$(xdotool getwindowname "$WID" 2>/dev/null)
  [[ $SEEN =~ $1 ]]
}
# wait_title REGEX: until the window's title matches REGEX (bash's =~).
wait_title() { wait_for 10 "the title to match $1" title_is "$1"; }

program_ended() { ! program_running; }

# expect_exit STATUS SECONDS: the program must end with STATUS within the bound.
expect_exit() {
  local want=$1 status
  wait_for "$2" "the program to end (with status $want)" program_ended
  wait "$APP_PID"
  status=$?
  APP_PID=
  [ "$status" = "$want" ] || fail "exit status $status, expected $want; stdout: $(cat "$TMP/stdout.txt")"
}

# A new visible window beside the ones listed in $BEFORE, into $BOX.
new_window() {
  BOX=$(comm -13 <(echo "$BEFORE") <(xdotool search --onlyvisible --class '' | sort) | head -n 1)
  [ -n "$BOX" ]
}
# dismiss_box: the message box the program shows for its run-time error appears, the program
# waits for it, and Enter dismisses it.
dismiss_box() {
  wait_for 10 "a message box" new_window
  # A moment for a program that does not wait to end, which checking at once would not catch.
  sleep 0.5
  program_running || fail "the program ended without waiting for the message box"
  xdotool windowfocus --sync "$BOX" && xdotool key Return || fail "cannot dismiss the box"
}

type_line() {
  xdotool type --delay 20 -- "$1" && xdotool key Return
}

# has_file DIR GLOB: a file of DIR matches GLOB.
has_file() { compgen -G "$1/$2" >/dev/null; }

PROMPT="Enter first row of matrix: "
PROMPT_COLUMN=${#PROMPT}

case $CASE in
resize) open_display 1400x1100 ;;
full-screen) open_display 1280x1024 ;;
*) open_display ;;
esac

# The full-screen cases' matrix: 1 2 / -1 0.5 typed, its trace hurried with x, the picture as the
# replay tool draws it (in $TMP/full); leave_display then ends the program with y and four zeros.
hurried_display() {
  replay full 'text 1 2\r' 'text -1 0.5\r' '@0.5 text x' 'text y'
  start_program
  type_line "1 2"
  type_line "-1 0.5"
  wait_graphics 10
  xdotool key x
  wait_picture "$TMP/full/display-1.png" 10
}
leave_display() {
  xdotool key y
  type_line "0 0 0 0"
  expect_exit 0 10
}

case $CASE in
prompt)
  # The first prompt, in the window as it opens: title, 1x under a 1024x768 display, the text.
  replay first
  text_picture first 0 "$PROMPT_COLUMN"
  start_program
  [ "$(xdotool getwindowname "$WID")" = matrix-plane ] || fail "window title $(xdotool getwindowname "$WID")"
  wait_picture "$TMP/first/text.png" 10
  geometry=$(xdotool getwindowgeometry "$WID" | sed -n 's/.*Geometry: //p')
  [ "$geometry" = 640x480 ] || fail "window size $geometry, expected 640x480"
  ;;

display)
  # A matrix shown and traced at its own pace, then left with a key; then four zeros end it.
  replay shown 'text 1 2\r' 'text -1 0.5\r' 'text x'
  text_picture shown 0 "$PROMPT_COLUMN"
  start_program
  wait_picture "$TMP/shown/text.png" 10 # the first prompt is the same picture
  type_line "1 2"
  type_line "-1 0.5"
  wait_graphics 10
  wait_picture "$TMP/shown/display-1.png" 60
  xdotool key x
  wait_picture "$TMP/shown/text.png" 10
  type_line "0 0"
  type_line "0 0"
  expect_exit 0 10
  [ ! -s "$TMP/stdout.txt" ] || fail "unexpected standard output: $(cat "$TMP/stdout.txt")"
  ;;

stop)
  # Four zeros end the program; the keypad's Enter ends a line as Enter does.
  start_program
  xdotool type "0 0"
  xdotool key KP_Enter
  type_line "0 0"
  expect_exit 0 10
  ;;

error)
  # A malformed number: run-time error 106, its line on standard output. Standard output is not a
  # terminal here (as when started from a launcher), so the line is also shown in a message box,
  # and the program ends only once the box is dismissed.
  start_program
  BEFORE=$(xdotool search --onlyvisible --class '' | sort)
  type_line "1 x2"
  dismiss_box
  expect_exit 106 10
  grep -q '^Runtime error 106 at [0-9A-F]\{4\}:[0-9A-F]\{4\}\.' "$TMP/stdout.txt" ||
    fail "no run-time error line on standard output: $(cat "$TMP/stdout.txt")"
  ;;

keys)
  # The keys a person edits a line with reach the line input as their codes: Esc, Ctrl+A,
  # Backspace, Ctrl+S, a Latin-1 letter, the keypad with Num Lock; keys without a character code
  # (Alt with a letter or a digit among them) and characters beyond Latin-1 change nothing.
  replay edited 'text 77\e88\x0112\b5\x13 \xe9' 'key 59' 'key 72' 'key 45' 'key 120' 'text 2'
  text_picture edited 0 $((PROMPT_COLUMN + 4))
  # A layout that has é and € on keys: xdotool would otherwise remap a key for each of them
  # just while typing it, and the program may read the key after the mapping is back.
  setxkbmap -layout us -variant altgr-intl || fail "setxkbmap failed"
  start_program
  xdotool type 77
  xdotool key Escape
  xdotool type 88
  xdotool key ctrl+a
  xdotool type 12
  xdotool key BackSpace
  xdotool type 5
  xdotool key ctrl+s
  xdotool type ' é€'
  xdotool key F1 Up Home Delete Tab ctrl+c alt+x alt+1
  xdotool key Num_Lock KP_2
  wait_picture "$TMP/edited/text.png" 10
  ;;

hurry-and-screenshot)
  # A key during the display hurries the trace to its end; PrintScreen writes the picture as
  # shown into a new file and is never seen by the program, which still waits for its key.
  mkdir "$TMP/work"
  ln -s "$BUILD/EGAVGA.BGI" "$TMP/work/EGAVGA.BGI"
  # Pictures already there for the next minutes must be kept: the program picks a new name.
  t=$(date +%s)
  for i in $(seq 0 120); do
    echo keep >"$TMP/work/matrix-plane-$(date -d "@$((t + i))" +%Y%m%d-%H%M%S).png"
  done
  replay hurried 'text 1 2\r' 'text -1 0.5\r' '@0.5 text x' 'text y'
  text_picture hurried 0 "$PROMPT_COLUMN"
  RUN_DIR=$TMP/work start_program
  wait_picture "$TMP/hurried/text.png" 10
  xdotool key Print
  # The saved file's name shows in the title for a moment, then the title is the name again.
  wait_title '^matrix-plane: saved matrix-plane-[0-9]{8}-[0-9]{6}(-[0-9]+)?\.png$'
  wait_title '^matrix-plane$'
  type_line "1 2"
  type_line "-1 0.5"
  wait_graphics 10
  xdotool key x
  wait_picture "$TMP/hurried/display-1.png" 10
  xdotool key Print
  # Two new pictures beside the kept ones: the first prompt (the 640x400 text screen) and the
  # display (640x480).
  new_pictures() {
    find "$TMP/work" -maxdepth 1 -regextype posix-extended -regex '.*-[0-9]{6}-[0-9]+\.png' -printf '%f\n'
  }
  two_new_pictures() { [ "$(new_pictures | wc -l)" -ge 2 ]; }
  wait_for 10 "two pictures from PrintScreen" two_new_pictures
  for f in "$TMP"/work/matrix-plane-*.png; do
    if [[ $f =~ -[0-9]{6}\.png$ ]]; then
      [ "$(cat "$f")" = keep ] || fail "$f was overwritten"
    fi
  done
  text_shot='' display_shot=''
  for f in $(new_pictures); do
    case $(identify -format '%wx%h' "$TMP/work/$f") in
    640x400) text_shot=$TMP/work/$f ;;
    640x480) display_shot=$TMP/work/$f ;;
    esac
  done
  [ -n "$text_shot" ] && [ -n "$display_shot" ] || fail "unexpected pictures: $(new_pictures)"
  convert "$TMP/hurried/text.png" -crop 640x400+0+40 +repage "$TMP/hurried/text-screen.png"
  same "$text_shot" "$TMP/hurried/text-screen.png" || fail "the text screenshot differs"
  same "$display_shot" "$TMP/hurried/display-1.png" || fail "the display screenshot differs"
  # Had the program seen PrintScreen as a key, it would have left the display with it, and the y
  # typed now would stand at the next prompt.
  xdotool key y
  wait_picture "$TMP/hurried/text.png" 10
  ;;

gif-screenshot)
  # Shift+PrintScreen writes the display from its start up to now as a GIF: its first frame is
  # the static scene and its last what the window shows, as the replay tool has them, and its
  # delays add up to the real time the display was on the screen. The program does not see the
  # key; at the prompts there is no display to save.
  mkdir "$TMP/work"
  ln -s "$BUILD/EGAVGA.BGI" "$TMP/work/EGAVGA.BGI"
  replay shown 'text 1 2\r' 'text -1 0.5\r' 'text x'
  text_picture shown 0 "$PROMPT_COLUMN"
  # It ends waiting for a key after the display (status 2), the GIF written by then.
  "$REPLAY" --keys "$TMP/shown.keys" --gif --out "$TMP/shown-gif" >"$TMP/shown-gif.log" 2>&1
  [ -f "$TMP/shown-gif/display-1.gif" ] || fail "the replay tool failed: $(cat "$TMP/shown-gif.log")"
  "$GIF_FRAMES" frame "$TMP/shown-gif/display-1.gif" 0 "$TMP/scene.png" ||
    fail "cannot read the replay's GIF"
  RUN_DIR=$TMP/work start_program
  wait_picture "$TMP/shown/text.png" 10
  # Keys are handled in order: once the PNG of PrintScreen is there, Shift+PrintScreen before it
  # was handled too.
  xdotool key shift+Print Print
  wait_for 10 "the picture of PrintScreen" has_file "$TMP/work" '*.png'
  ! has_file "$TMP/work" '*.gif' || fail "a GIF was written at the prompt"
  type_line "1 2"
  typed=$(now_ms) # the display starts after this
  type_line "-1 0.5"
  wait_graphics 10
  seen=$(now_ms) # and before this
  wait_picture "$TMP/shown/display-1.png" 60
  pressed=$(now_ms)
  xdotool key shift+Print
  wait_for 10 "the GIF of Shift+PrintScreen" has_file "$TMP/work" '*.gif'
  saved=$(now_ms)
  gif=$(ls "$TMP"/work/*.gif)
  # The file has its name only once it is whole.
  "$GIF_FRAMES" timing "$gif" >/dev/null 2>&1 || fail "the GIF $gif is not whole once it is there"
  [[ $gif =~ /matrix-plane-[0-9]{8}-[0-9]{6}\.gif$ ]] || fail "unexpected name $gif"
  "$GIF_FRAMES" frame "$gif" last "$TMP/last.png" || fail "the GIF does not decode"
  "$GIF_FRAMES" frame "$gif" 0 "$TMP/first.png" || fail "the GIF does not decode"
  same "$TMP/last.png" "$TMP/shown/display-1.png" || fail "the GIF's last frame is not the display"
  same "$TMP/first.png" "$TMP/scene.png" || fail "the GIF's first frame is not the static scene"
  read -r frames total short < <("$GIF_FRAMES" timing "$gif")
  [ "$short" = 0 ] || fail "$short frames but the last are shorter than 2 hundredths"
  [ "$frames" -ge 50 ] || fail "only $frames frames for a paced trace"
  [ "$total" -ge $((pressed - seen - 10)) ] && [ "$total" -le $((saved - typed + 10)) ] ||
    fail "delays add up to $total ms; the display was on the screen $((pressed - seen)) to $((saved - typed)) ms"
  # Had the program seen the key, it would have left the display, and the y would stand at the
  # next prompt.
  xdotool key y
  wait_picture "$TMP/shown/text.png" 10
  # The display has ended: at the prompt there is nothing to save again.
  rm "$TMP"/work/*.png
  xdotool key shift+Print Print
  wait_for 10 "the picture of PrintScreen" has_file "$TMP/work" '*.png'
  [ "$(ls "$TMP"/work/*.gif | wc -l)" = 1 ] || fail "a GIF was written after the display ended"
  ;;

terminal-option)
  # --terminal runs in the terminal although a display is reachable: the whole session on a
  # pseudo-terminal, SDL and X11 never loaded, and no window.
  /usr/bin/python3 "$HERE/pty_session.py" --keep-display --cwd "$BUILD" "$PROGRAM" --terminal ||
    fail "the session in the terminal failed"
  [ -z "$(xdotool search --onlyvisible --name '^matrix-plane$' 2>/dev/null)" ] ||
    fail "a window appeared"
  ;;

missing-module)
  # Without its window module, or without SDL, the program runs in the terminal although a display
  # is reachable; --window says why not, with status 1.
  mkdir "$TMP/alone"
  cp "$PROGRAM" "$BUILD/EGAVGA.BGI" "$TMP/alone/"
  /usr/bin/python3 "$HERE/pty_session.py" --keep-display --cwd "$TMP/alone" "$TMP/alone/matrix-plane" ||
    fail "without the module: the session in the terminal failed"
  "$TMP/alone/matrix-plane" --window >"$TMP/out" 2>&1 && fail "--window without the module succeeded"
  grep -qxF "matrix-plane: cannot open a window: the window module matrix-plane-window.so is not installed (looked for $TMP/lib/matrix-plane/matrix-plane-window.so)" \
    "$TMP/out" || fail "--window without the module: $(cat "$TMP/out")"
  # SDL missing: its library hidden in a private mount namespace (root only).
  sdl=$(ldconfig -p | sed -n 's/.*libSDL2-2.0.so.0 (libc6,x86-64) => //p' | head -n 1)
  if [ -n "$sdl" ] && unshare -m true 2>/dev/null; then
    unshare -m --propagation private bash -c "mount --bind /dev/null '$(realpath "$sdl")' &&
      exec /usr/bin/python3 '$HERE/pty_session.py' --keep-display --cwd '$BUILD' '$PROGRAM'" ||
      fail "without SDL: the session in the terminal failed"
    unshare -m --propagation private bash -c "mount --bind /dev/null '$(realpath "$sdl")' &&
      exec '$PROGRAM' --window" >"$TMP/out" 2>&1 && fail "--window without SDL succeeded"
    grep -q "^matrix-plane: cannot open a window: .*libSDL2" "$TMP/out" ||
      fail "--window without SDL: $(cat "$TMP/out")"
  fi
  ;;

full-screen)
  # Under a window manager (openbox), F11 fills the screen with the picture at a whole scale: 2x
  # on 1280x1024, that is 1280x960 with black bars of 32 rows above and below; Alt+Enter gives
  # the window back at its size.
  command -v openbox >/dev/null || { echo "SKIP: openbox is not installed"; exit 77; }
  openbox --sm-disable >"$TMP/openbox.log" 2>&1 &
  WM_PID=$!
  desktop_managed() { xdotool get_desktop >/dev/null 2>&1; }
  wait_for 10 "the window manager" desktop_managed
  sized() {
    SEEN=$(xdotool getwindowgeometry "$WID" | sed -n 's/.*Geometry: //p')
    [ "$SEEN" = "$1" ]
  }
  wait_size() { wait_for 10 "the window size $1" sized "$1"; }
  hurried_display
  xdotool key F11
  wait_size 1280x1024
  wait_picture "$TMP/full/display-1.png" 10 1280x960+0+32 50%
  for bar in 1280x32+0+0 1280x32+0+992; do
    [ "$(convert "$SHOT_FILE" -crop "$bar" -format '%[fx:maxima]' info:)" = 0 ] ||
      fail "the bar $bar is not black"
  done
  xdotool key alt+Return
  wait_size 640x480
  wait_picture "$TMP/full/display-1.png" 10
  leave_display
  ;;

full-screen-keys)
  # F11 and Alt+Enter switch to full screen and back; the program does not see them. Seen at the
  # final wait, the first would leave the display, and the y typed next would stand at the prompt
  # before the four zeros: run-time error 106 instead of status 0. (Without a window manager, as
  # here, the window itself does not change size.)
  hurried_display
  xdotool key F11 F11 alt+Return alt+Return
  leave_display
  ;;

resize)
  # On a larger display the window opens at twice the size; resized, the picture keeps its
  # aspect at a whole scale, centred, and below the picture's own size it is scaled down.
  replay resized 'text 1 2\r' 'text -1 0.5\r' '@0.5 text x' 'text y'
  text_picture resized 0 "$PROMPT_COLUMN"
  start_program
  geometry=$(xdotool getwindowgeometry "$WID" | sed -n 's/.*Geometry: //p')
  [ "$geometry" = 1280x960 ] || fail "window size $geometry, expected 1280x960"
  wait_picture "$TMP/resized/text.png" 10 1280x960+0+0 50%
  type_line "1 2"
  type_line "-1 0.5"
  wait_graphics 10
  xdotool key x
  wait_picture "$TMP/resized/display-1.png" 10 1280x960+0+0 50%
  # Whole on the screen, so that xwd sees all of it.
  xdotool windowmove --sync "$WID" 0 0
  xdotool windowsize --sync "$WID" 1000 700
  wait_picture "$TMP/resized/display-1.png" 10 640x480+180+110
  xdotool windowsize --sync "$WID" 400 200
  xdotool windowsize --sync "$WID" 1300 1000
  wait_picture "$TMP/resized/display-1.png" 10 1280x960+10+20 50%
  xdotool key y
  wait_picture "$TMP/resized/text.png" 10 1280x960+10+20 50%
  ;;

small)
  # Without a window manager nothing keeps the window at its minimum size: smaller, the picture
  # is shrunk to fit, keeping its shape, and its one-pixel axes stay whole (each a line of lit
  # pixels across the picture).
  start_program
  type_line "1 2"
  type_line "-1 0.5"
  wait_graphics 10
  xdotool key x
  xdotool windowmove --sync "$WID" 0 0
  xdotool windowsize --sync "$WID" 300 225
  # full_lines FILE AXIS: how many rows (1x) or columns (x1) of FILE are lit from end to end.
  full_lines() {
    local w h
    read -r w h < <(identify -format '%w %h' "$1")
    if [ "$2" = 1x ]; then size="1x$h!"; else size="${w}x1!"; fi
    convert "$1" -threshold 0 -colorspace gray -scale "$size" -depth 8 txt:- |
      grep -c 'gray(255)\|#FFFFFF'
  }
  shrunk_with_axes() {
    take_shot
    [ "$(identify -format '%wx%h' "$SHOT_FILE")" = 300x225 ] &&
      [ "$(full_lines "$SHOT_FILE" 1x)" -ge 1 ] && [ "$(full_lines "$SHOT_FILE" x1)" -ge 1 ]
  }
  wait_for 10 "the shrunk picture with both axes whole" shrunk_with_axes
  ;;

break-prompt)
  # Ctrl+Pause is Ctrl-Break: status 255.
  start_program
  xdotool type 12
  xdotool key ctrl+Pause
  expect_exit 255 10
  ;;

break-display)
  start_program
  type_line "1 2"
  type_line "-1 0.5"
  wait_graphics 10
  xdotool key ctrl+Pause
  expect_exit 255 10
  ;;

close)
  # Closing the window during the display is Ctrl-Break too.
  start_program
  type_line "1 2"
  type_line "-1 0.5"
  wait_graphics 10
  "$HELPER" close "$WID" || fail "could not ask the window to close"
  expect_exit 255 10
  ;;

latin-glyph)
  # A Latin-1 letter typed in the window is drawn as itself: é read back from the screen is the
  # e typed before it with a mark above.
  setxkbmap -layout us -variant altgr-intl || fail "setxkbmap failed"
  start_program
  xdotool type "eé"
  # The cells after the first prompt, at 1x: e in column 27, é in column 28, 8x16 each, 40 pixels
  # down; rows 0..3 hold a mark, rows 4..15 the letter.
  lit() { [ "$(convert "$SHOT_FILE" -crop "$1" +repage -format '%[fx:maxima]' info:)" != 0 ]; }
  marked() { take_shot && lit 8x4+224+40; }
  wait_for 10 "a mark above the letter typed as é" marked
  lit 8x12+216+44 || fail "no e before the é"
  ! lit 8x4+216+40 || fail "a mark above the plain e"
  convert "$SHOT_FILE" -crop 8x12+216+44 +repage "$TMP/e.png"
  convert "$SHOT_FILE" -crop 8x12+224+44 +repage "$TMP/e-acute.png"
  same "$TMP/e.png" "$TMP/e-acute.png" || fail "the letter under the mark is not the e"
  ;;

lost-display-server-prompt | lost-display-server-trace | lost-display-window-prompt | \
  lost-display-window-trace)
  # The display goes away under the program (the X server killed, or the window's connection cut
  # as xdotool windowkill does), at the prompt or during a trace: the program ends at once with
  # status 1 and one line on standard error, without burning the processor on a dead connection.
  how=${CASE#lost-display-}
  when=${how#*-}
  how=${how%-*}
  start_program
  if [ "$when" = trace ]; then
    type_line "1 2"
    type_line "-1 0.5"
    wait_graphics 10
  fi
  # Processor time: the program's own so far, and all reaped children's (bash's times) before and
  # after, whose difference is the program's total once it is reaped.
  ms_of() { local m=${1%%m*} s=${1#*m}; s=${s%s}; echo $((m * 60000 + 10#${s/./})); }
  children_ms() {
    local user sys
    read -r user sys < <(times | tail -n 1)
    echo $(($(ms_of "$user") + $(ms_of "$sys")))
  }
  ticks=$(awk '{print $14 + $15}' "/proc/$APP_PID/stat")
  before=$(children_ms)
  case $how in
  server)
    kill "$XVFB_PID"
    wait "$XVFB_PID" 2>/dev/null
    XVFB_PID=
    ;;
  window) xdotool windowkill "$WID" || fail "xdotool windowkill failed" ;;
  esac
  expect_exit 1 1
  burnt=$(($(children_ms) - before - ticks * 1000 / $(getconf CLK_TCK)))
  [ "$burnt" -lt 300 ] || fail "$burnt ms of processor time after the display was lost"
  [ "$(cat "$TMP/stderr.txt")" = "matrix-plane: lost the connection to the display" ] ||
    fail "standard error: $(cat "$TMP/stderr.txt")"
  ;;

closed-stdout-error | closed-stderr-driver | closed-stderr-screenshot)
  # Started with standard output or error closed, as some launchers and service managers start
  # programs: what the program writes there must not go into its connection to the display (which
  # would then never answer again, the window frozen). Each writes there once, and must go on.
  case $CASE in
  closed-stdout-error)
    # The run-time error line, on standard output; then the message box.
    CLOSED=1 start_program
    BEFORE=$(xdotool search --onlyvisible --class '' | sort)
    type_line "1 x"
    dismiss_box
    expect_exit 106 10
    ;;
  closed-stderr-driver)
    # A garbage driver file: the reason there are no graphics goes to standard error, and the
    # screen says so and prompts again.
    mkdir "$TMP/garbage"
    head -c 3000 /dev/urandom >"$TMP/garbage/EGAVGA.BGI"
    REPLAY_OPTIONS=(--driver-dir "$TMP/garbage")
    replay failed 'text 1 2\r' 'text -1 0.5\r'
    grep -q 'Graphics initialisation failed' "$TMP/failed/screen.txt" ||
      fail "the garbage driver file was taken: $(cat "$TMP/failed/screen.txt")"
    failed="Graphics initialisation failed."
    text_picture failed 2 $((${#failed} + PROMPT_COLUMN))
    RUN_DIR=$TMP/garbage CLOSED=2 start_program
    type_line "1 2"
    type_line "-1 0.5"
    wait_picture "$TMP/failed/text.png" 10
    type_line "0 0 0 0"
    expect_exit 0 10
    ;;
  closed-stderr-screenshot)
    # PrintScreen in a folder that is gone: the failure goes to standard error (and the title).
    mkdir "$TMP/gone"
    RUN_DIR=$TMP/gone CLOSED=2 start_program
    rmdir "$TMP/gone"
    xdotool key Print
    type_line "0 0 0 0"
    expect_exit 0 10
    ;;
  esac
  ;;

screenshot-fails)
  # PrintScreen that cannot save says so where a saved picture is announced, in the title, for a
  # few seconds, and on standard error; the program goes on. In a folder that was deleted:
  replay first
  text_picture first 0 "$PROMPT_COLUMN"
  mkdir "$TMP/gone"
  RUN_DIR=$TMP/gone start_program
  wait_picture "$TMP/first/text.png" 10
  rmdir "$TMP/gone"
  xdotool key Print
  failure='^matrix-plane: cannot save (matrix-plane-[0-9]{8}-[0-9]{6}\.png): No such file or directory$'
  wait_title "$failure"
  [[ $SEEN =~ $failure ]] && name=${BASH_REMATCH[1]}
  wait_title '^matrix-plane$'
  [ "$(cat "$TMP/stderr.txt")" = "matrix-plane: cannot save $name: No such file or directory" ] ||
    fail "standard error: $(cat "$TMP/stderr.txt")"
  type_line "0 0 0 0"
  expect_exit 0 10
  # On a full file system (a small one of its own, in a private mount namespace: root only), the
  # display as a GIF: the reason, and nothing left behind, not even a part of it.
  if unshare -m true 2>/dev/null; then
    mkdir "$TMP/full"
    ln -s "$BUILD/EGAVGA.BGI" "$TMP/driver"
    fill='mount -t tmpfs -o size=64k tmpfs . && cd . && cp "$1" EGAVGA.BGI &&
      { dd if=/dev/zero of=filler bs=4096 2>/dev/null; true; } && shift && exec "$0" "$@"'
    WRAP=(unshare -m --propagation private bash -c "$fill")
    replay hurried 'text 1 2\r' 'text -1 0.5\r' '@0.5 text x'
    RUN_DIR=$TMP/full start_program "$TMP/driver"
    WRAP=()
    type_line "1 2"
    type_line "-1 0.5"
    wait_graphics 10
    xdotool key x
    wait_picture "$TMP/hurried/display-1.png" 10
    xdotool key shift+Print
    wait_title '^matrix-plane: cannot save matrix-plane-[0-9-]+\.gif: No space left on device$'
    # The program's own view of its folder, through its mount namespace.
    left=$(ls -A "/proc/$APP_PID/cwd" | tr '\n' ' ')
    [ "$left" = "EGAVGA.BGI filler " ] || fail "left in the full folder: $left"
    xdotool key y
    type_line "0 0 0 0"
    expect_exit 0 10
  fi
  ;;

message-box-terminal)
  # Started from a terminal, with standard output sent to a file: the run-time error line goes
  # there, and no box waits to be dismissed.
  on_terminal='import os, sys; master, terminal = os.openpty(); os.set_inheritable(master, True); '
  on_terminal+='os.dup2(terminal, 0); os.execv(sys.argv[1], sys.argv[1:])'
  WRAP=(/usr/bin/python3 -c "$on_terminal")
  start_program
  type_line "1 x"
  expect_exit 106 10
  grep -q '^Runtime error 106 at 0000:0064\.$' "$TMP/stdout.txt" ||
    fail "standard output: $(cat "$TMP/stdout.txt")"
  ;;

full-screen-bare)
  # Without a window manager (bare X, as on a kiosk) nothing takes the window to full screen: F11
  # and Alt+Enter leave the picture as it was, and the title says why; the next prompt and the
  # next display are drawn as before.
  hurried_display
  xdotool key F11
  wait_title '^matrix-plane: no full screen here'
  wait_picture "$TMP/full/display-1.png" 10
  xdotool key y
  text_picture full 0 "$PROMPT_COLUMN"
  wait_picture "$TMP/full/text.png" 10
  xdotool key alt+Return
  type_line "1 2"
  type_line "-1 0.5"
  wait_graphics 10
  xdotool key x
  wait_picture "$TMP/full/display-1.png" 10
  leave_display
  ;;

module-files)
  # The window module of an installed copy: only from its install's lib/matrix-plane, and only a
  # whole module of this version from a folder nobody else can write to. Otherwise --window ends
  # with status 1 and the reason, and without it the program runs in the terminal.
  inst=$TMP/inst
  mkdir -p "$inst/bin" "$inst/lib/matrix-plane" "$inst/share/matrix-plane"
  cp "$PROGRAM" "$inst/bin/"
  cp "$BUILD/EGAVGA.BGI" "$inst/share/matrix-plane/"
  module=$inst/lib/matrix-plane/matrix-plane-window.so
  built=$BUILD/lib/matrix-plane/matrix-plane-window.so
  interface=$(grep -o '"[0-9a-f]\{32\}"' "$BUILD/devices/window/interface/window/interface.h" | tr -d '"')
  [ -n "$interface" ] || fail "no interface name in the build"
  refused() {
    local status=0
    timeout 20 "$inst/bin/matrix-plane" --window </dev/null >"$TMP/out" 2>&1 || status=$?
    [ "$status" = 1 ] || fail "$2: --window ended with status $status: $(cat "$TMP/out")"
    [ "$(cat "$TMP/out")" = "matrix-plane: cannot open a window: $1" ] ||
      fail "$2: --window says: $(cat "$TMP/out")"
    /usr/bin/python3 "$HERE/pty_session.py" --keep-display --cwd "$TMP" "$inst/bin/matrix-plane" ||
      fail "$2: the session in the terminal failed"
  }
  # As installed, a window opens.
  cp "$built" "$module"
  RUN_PROGRAM=$inst/bin/matrix-plane start_program --window
  kill "$APP_PID"
  wait "$APP_PID" 2>/dev/null
  APP_PID=
  # Cut short, as an interrupted copy leaves it (loading it would end in SIGBUS).
  for size in 4096 8192; do
    head -c "$size" "$built" >"$module"
    refused "the window module $module is not a valid module (it is cut short)" "cut at $size"
  done
  # Built from another version's headers.
  sed "s/$interface/$(printf '0%.0s' {1..32})/" "$built" >"$module"
  refused "the window module $module is from another version of matrix-plane" "another version"
  # In a folder others may write to, where any local user could have planted it.
  cp "$built" "$module"
  chmod o+w "$inst/lib/matrix-plane"
  refused "the window module $module is not used: others can write to its folder" "a shared folder"
  chmod o-w "$inst/lib/matrix-plane"
  # The build tree's place beside the executable is not an installed copy's.
  mkdir -p "$inst/bin/lib/matrix-plane"
  mv "$module" "$inst/bin/lib/matrix-plane/"
  refused "the window module matrix-plane-window.so is not installed (looked for $module)" \
    "a module beside the executable"
  ;;

matrix-option)
  # --matrix types each matrix at a prompt as if typed: the first at once, the next after the
  # first display's final key; then the user types as usual.
  replay lesson 'text 1 2\r' 'text -1 0.5\r' 'text x' 'text 1 1\r' 'text 0 1\r' 'text y'
  text_picture lesson 0 "$PROMPT_COLUMN"
  start_program --matrix "1 2 -1 0.5" --matrix " 1  1 0 1 "
  wait_graphics 10
  xdotool key x
  wait_picture "$TMP/lesson/display-1.png" 10
  xdotool key y
  # At its own pace: a key before the second display had begun would be typed ahead of it. (Its
  # picture is whole only at the trace's end: a rotation's would be whole at three quarters.)
  wait_picture "$TMP/lesson/display-2.png" 60
  xdotool key y
  wait_picture "$TMP/lesson/text.png" 10
  type_line "0 0 0 0"
  expect_exit 0 10
  [ ! -s "$TMP/stdout.txt" ] || fail "unexpected standard output: $(cat "$TMP/stdout.txt")"
  ;;

*)
  echo "unknown case $CASE"
  exit 2
  ;;
esac

echo "PASS ($CASE)"
