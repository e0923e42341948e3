#!/usr/bin/env bash
# One end-to-end case of the terminal device: runs the program in a detached tmux pane (100x40, no
# display), types into it with send-keys and reads the pane back with capture-pane. Every wait is a
# poll with a deadline.
#   terminal_e2e.sh PROGRAM CASE
#   terminal_e2e.sh --list       the names of the cases, one a line
set -euo pipefail

[ "${1:-}" = --list ] && exec awk -f "$(dirname "${BASH_SOURCE[0]}")/list_cases.awk" "${BASH_SOURCE[0]}"

PROGRAM=$(realpath "$1")
CASE=$2
RUN_DIR=$(dirname "$PROGRAM") # where EGAVGA.BGI is
WORK=$(mktemp -d)
SOCKET="mp-e2e-$CASE-$$"
WAIT_S=${E2E_WAIT_S:-10}

export LANG=C.UTF-8 LC_ALL=
unset DISPLAY WAYLAND_DISPLAY TMUX

T() { tmux -L "$SOCKET" -f /dev/null "$@"; }
cleanup() {
  T kill-server 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

now_ms() { echo $((${EPOCHREALTIME/./} / 1000)); }

# The pane as text, trailing blanks removed; the normal screen even while the alternate one shows.
pane() {
  if [[ $(T display -p -t mp '#{alternate_on}') == 1 && ${1:-} == normal ]]; then
    T capture-pane -p -a -t mp
  else
    T capture-pane -p -t mp
  fi | sed 's/ *$//'
}
fmt() { T display -p -t mp "$1"; }

fail() {
  echo "FAIL [$CASE]: $*" >&2
  echo "--- pane ---" >&2
  pane >&2 || true
  if [[ $(fmt '#{alternate_on}' 2>/dev/null) == 1 ]]; then
    echo "--- normal screen ---" >&2
    pane normal >&2 || true
  fi
  exit 1
}

# wait_for DESCRIPTION COMMAND...: polls COMMAND until it succeeds, at most WAIT_S seconds.
wait_for() {
  local what=$1
  shift
  local deadline=$(($(now_ms) + WAIT_S * 1000))
  until "$@"; do
    (($(now_ms) < deadline)) || fail "timed out waiting for $what"
    sleep 0.03
  done
}

has_text() { pane "${2:-}" | grep -qF -- "$1"; }
has_line() { pane "${2:-}" | grep -qxF -- "$1"; }
is_fmt() { [[ $(fmt "$1") == "$2" ]]; }
# Braille cells with at least one dot (U+2801..U+28FF).
has_braille() { pane | grep -qP '[\x{2801}-\x{28ff}]'; }
file_has() { [[ -s $1 ]]; }

expect_line() { has_line "$1" "${2:-}" || fail "no line '$1'"; }

keys() { T send-keys -t mp "$@"; }
type_text() { T send-keys -t mp -l -- "$1"; }

start_shell() {
  local term=${1:-xterm-256color} columns=${2:-100} rows=${3:-40}
  T new-session -d -s mp -x "$columns" -y "$rows" -c "$RUN_DIR" \
    "env -u DISPLAY -u WAYLAND_DISPLAY TERM=$term LANG=C.UTF-8 PS1='$ ' bash --norc --noprofile -i"
  wait_for "the shell" has_line '$'
  type_text "stty -g > '$WORK/before'; ulimit -c 0; clear"
  keys Enter
  wait_for "the shell's settings" file_has "$WORK/before"
}

# Runs the program from the shell; its pid goes to $WORK/pid, its status to the line "status=N".
# The second argument, when given, are env's arguments for the program's environment.
start_program() {
  local redirect=${1:-} environment=${2:-}
  type_text "(echo \$BASHPID > '$WORK/pid'; exec ${environment:+env $environment }'$PROGRAM' $redirect); echo status=\$?"
  keys Enter
  wait_for "the first prompt" has_text "Enter first row of matrix:"
}

program_pid() { cat "$WORK/pid"; }

ends_with_status() { pane | grep -qE "(^|[^0-9])status=$1\$"; }

# The program has ended with status $1 and left the terminal as it found it.
expect_exit() {
  wait_for "status=$1" ends_with_status "$1"
  is_fmt '#{alternate_on}' 0 || fail "still on the alternate screen"
  is_fmt '#{cursor_flag}' 1 || fail "the cursor is hidden"
  expect_settings_as_before
}

# The shell's terminal settings are those it had before the program ran.
expect_settings_as_before() {
  rm -f "$WORK/after" "$WORK/stty"
  # Written aside and renamed, so the file is complete once it is there.
  type_text "stty -g > '$WORK/after.part' && mv '$WORK/after.part' '$WORK/after'"
  keys Enter
  wait_for "the shell's settings afterwards" file_has "$WORK/after"
  cmp -s "$WORK/before" "$WORK/after" || fail "terminal settings changed: $(cat "$WORK/before") -> $(cat "$WORK/after")"
  type_text "stty -a > '$WORK/stty.part' && mv '$WORK/stty.part' '$WORK/stty'"
  keys Enter
  wait_for "stty -a" file_has "$WORK/stty"
  grep -Eq '(^| )echo( |;|$)' "$WORK/stty" && grep -Eq '(^| )icanon( |;|$)' "$WORK/stty" ||
    fail "stty -a does not show echo icanon: $(cat "$WORK/stty")"
}

# The display is up: braille on the alternate screen, the cursor hidden, the labels readable.
expect_display() {
  wait_for "the graphics screen" is_fmt '#{alternate_on}' 1
  wait_for "braille" has_braille
  is_fmt '#{cursor_flag}' 0 || fail "the cursor shows during the display"
  local label
  for label in "$@"; do wait_for "the label $label" has_text "$label"; done
}

# The frame spans the whole width of a pane N columns wide.
spans_width() {
  [[ $(pane | perl -CSD -ne 'while (/[\x{2801}-\x{28ff}]/g) { my $c = pos() - 1;
    $max = $c if !defined $max || $c > $max } END { print $max // -1 }') -lt $1 ]] &&
    [[ $(fmt '#{pane_width}') == "$1" ]]
}

# Hurries the trace with a key, then presses keys without a character code (ignored at a prompt)
# until the prompt is back.
leave_display() {
  type_text "x"
  local deadline=$(($(now_ms) + WAIT_S * 1000))
  until [[ $(fmt '#{alternate_on}') == 0 ]] && has_text "Enter first row of matrix:"; do
    (($(now_ms) < deadline)) || fail "timed out waiting for the prompt after the display"
    keys F1
    sleep 0.2
  done
  is_fmt '#{cursor_flag}' 1 || fail "the cursor stays hidden at the prompt"
}

quit_with_zeros() {
  type_text "0 0 0 0"
  keys Enter
  expect_exit 0
}

# Job control: the program runs as the shell's job itself (no subshell around it), so that fg
# resumes it; "fg; echo status=$?" reports its status once it ends. Its pid is the shell's child.
start_job() {
  type_text "'$PROGRAM'"
  keys Enter
  wait_for "the first prompt" has_text "Enter first row of matrix:"
  local shell
  shell=$(fmt '#{pane_pid}')
  pgrep -P "$shell" >"$WORK/pid" || fail "no child of the shell"
}

stopped() { [[ $(ps -o stat= -p "$(program_pid)") == T* ]]; }
last_line_is() { [[ $(pane | grep -v '^$' | tail -n 1) == "$1" ]]; }

# The job has stopped and the shell has the terminal as it was: main screen, cursor shown, its own
# settings.
expect_stopped() {
  wait_for "the job to stop" stopped
  wait_for "the shell's prompt" last_line_is '$'
  is_fmt '#{alternate_on}' 0 || fail "stopped on the alternate screen"
  is_fmt '#{cursor_flag}' 1 || fail "stopped with the cursor hidden"
  expect_settings_as_before
}

resume_job() {
  type_text 'fg; echo status=$?'
  keys Enter
}

case $CASE in
editing)
  start_shell
  start_program
  # Backspace as DEL and as BS, Esc after a pause (a lone Esc is only known by the silence).
  type_text "19"
  keys BSpace
  type_text "x"
  keys C-h
  type_text " 2"
  wait_for "the echo" has_line "Enter first row of matrix: 1 2"
  keys Escape
  wait_for "Esc to erase the line" has_line "Enter first row of matrix:"
  type_text "1 2"
  keys Enter
  wait_for "the second prompt" has_line "Enter 2nd row of matrix:"
  expect_line "Enter first row of matrix: 1 2"
  # A cursor key is no character: nothing echoes.
  keys Up Left
  type_text "3 4"
  wait_for "the echo" has_line "Enter 2nd row of matrix: 3 4"
  keys Enter
  expect_display "1.0" "2.0" "3.0" "4.0" "col1" "col2"
  leave_display
  quit_with_zeros
  ;;

four-numbers)
  start_shell
  start_program
  type_text "1 0 0 1"
  keys Enter
  # No second line is read: the display opens by itself.
  expect_display
  expect_line "Enter first row of matrix: 1 0 0 1" normal
  expect_line "Enter 2nd row of matrix:" normal
  leave_display
  quit_with_zeros
  ;;

display)
  start_shell
  start_program
  type_text "2 -1.5"
  keys Enter
  type_text "0.5 3"
  keys Enter
  expect_display "2.0" "-1.5" "0.5" "3.0" "col1" "col2"
  # The axes: one row of braille across the whole pane, and a column from top to bottom.
  rows=$(pane | awk 'length > 90' | wc -l)
  ((rows >= 1)) || fail "no horizontal axis"
  (($(pane | grep -cP '[\x{2801}-\x{28ff}]') >= 30)) || fail "no vertical axis"
  leave_display
  quit_with_zeros
  ;;

dumb)
  start_shell dumb
  start_program
  type_text "1 2"
  keys Enter
  type_text "3 4"
  keys Enter
  wait_for "the failure message" has_line "Graphics initialisation failed.Enter first row of matrix:"
  is_fmt '#{alternate_on}' 0 || fail "a dumb terminal got the alternate screen"
  quit_with_zeros
  ;;

exit-zero)
  start_shell
  start_program
  type_text "0 0"
  keys Enter
  wait_for "the second prompt" has_line "Enter 2nd row of matrix:"
  type_text "0 0"
  keys Enter
  expect_exit 0
  ;;

exit-error)
  # The run-time error line goes to standard output (a file here), not to the terminal. The
  # Latin-1 letter is echoed as itself.
  start_shell
  start_program "> '$WORK/out'"
  type_text "1 é"
  wait_for "the Latin-1 echo" has_line "Enter first row of matrix: 1 é"
  keys Enter
  expect_exit 106
  grep -qx 'Runtime error 106 at 0000:0064\.' "$WORK/out" || fail "standard output: $(cat "$WORK/out")"
  has_text "Runtime error" && fail "the error line reached the terminal"
  ;;

exit-break-text)
  start_shell
  start_program
  type_text "1"
  # Typed apart: a Ctrl-C read together with the 1 drops it as type-ahead, as Ctrl-Break does.
  wait_for "the echo" has_line "Enter first row of matrix: 1"
  keys C-c
  wait_for "^C" has_line "Enter first row of matrix: 1^C"
  expect_exit 255
  ;;

exit-break-graphics)
  start_shell
  start_program
  type_text "1 2 3 4"
  keys Enter
  expect_display col1
  keys C-c
  expect_exit 255
  # At the text cursor, which was after the second prompt.
  expect_line "Enter 2nd row of matrix: ^C"
  ;;

interrupt-signal)
  # SIGINT from outside is Ctrl-Break too.
  start_shell
  start_program
  kill -INT "$(program_pid)"
  wait_for "^C" has_line "Enter first row of matrix: ^C"
  expect_exit 255
  ;;

fatal-signals)
  # Termination and crash signals end the program with their own action, the terminal restored
  # first, in graphics and in text mode.
  start_shell
  n=0
  for signal in TERM HUP QUIT SEGV ABRT; do
    type_text "clear"
    keys Enter
    wait_for "a clear pane" has_line '$'
    start_program
    if ((n % 2 == 0)); then
      type_text "1 2 3 4"
      keys Enter
      expect_display col1
    fi
    kill -"$signal" "$(program_pid)"
    expect_exit $((128 + $(kill -l "$signal")))
    n=$((n + 1))
  done
  ;;

line-end)
  # However the program ends, what comes after it (here the shell's "Terminated") starts on a
  # line of its own: after a signal at a prompt, during a display, and after Ctrl-C.
  start_shell
  for how in TERM-prompt TERM-display HUP-prompt break; do
    type_text "clear"
    keys Enter
    wait_for "a clear pane" has_line '$'
    start_program
    type_text "1"
    wait_for "the typed text" has_text "Enter first row of matrix: 1"
    last="Enter first row of matrix: 1"
    case $how in
    *-display)
      type_text " 2 3 4"
      keys Enter
      expect_display col1
      last="Enter 2nd row of matrix:"
      ;;
    esac
    case $how in
    break)
      keys C-c
      last="Enter first row of matrix: 1^C"
      ;;
    *) kill -"${how%-*}" "$(program_pid)" ;;
    esac
    wait_for "the status ($how)" ends_with_status \
      "$(case $how in break) echo 255 ;; *) echo $((128 + $(kill -l "${how%-*}"))) ;; esac)"
    has_line "$last" || fail "the program's last line '$last' was not ended ($how)"
  done
  ;;

resize)
  start_shell
  start_program
  type_text "1 0 0 1"
  keys Enter
  expect_display col1
  # The first and last column with braille in the pane (0-based).
  braille_span() {
    pane | perl -CSD -ne 'while (/[\x{2801}-\x{28ff}]/g) { my $c = pos() - 1;
      $min = $c if !defined $min || $c < $min; $max = $c if !defined $max || $c > $max }
      END { print "$min $max" }'
  }
  spans() { [[ $(braille_span) == "$1" ]]; }
  wait_for "the frame across the whole pane" spans "0 99"
  # Half the height: the picture is bound by it now, 54 cells wide, centred.
  T resize-window -t mp -x 100 -y 20
  wait_for "the frame redrawn at columns 23 to 76" spans "23 76"
  has_text "col1" || fail "label lost in the redraw"
  T resize-window -t mp -x 100 -y 40
  wait_for "the frame across the whole pane again" spans "0 99"
  leave_display
  quit_with_zeros
  ;;

signal-USR1 | signal-USR2 | signal-ALRM | signal-PIPE | signal-VTALRM | signal-PROF | signal-IO | \
  signal-PWR | signal-STKFLT | signal-XCPU | signal-XFSZ | signal-SYS | signal-TRAP | signal-BUS | \
  signal-FPE | signal-ILL | signal-RTMIN | signal-RTMIN+1 | signal-RTMAX)
  # Every signal whose default action ends the process, sent during a trace: the terminal is given
  # back, then the signal ends the program as it would have (the shell sees 128 + its number).
  signal=${CASE#signal-}
  start_shell
  start_program
  type_text "1 2 3 4"
  keys Enter
  expect_display col1
  kill -"$signal" "$(program_pid)"
  expect_exit $((128 + $(kill -l "$signal")))
  ;;

reasons)
  # When graphics cannot start, the program's message stays as it is on the screen, and one line
  # on standard error says why.
  start_shell
  nodisplay="no display is named (DISPLAY is not set)"
  for setup in locale term-unset term-dumb driver; do
    dir=$RUN_DIR environment=
    case $setup in
    locale)
      environment="LANG=C"
      why="the terminal shows no graphics without a UTF-8 locale (the character set is ANSI_X3.4-1968; LANG=C.UTF-8 would do); $nodisplay"
      ;;
    term-unset)
      environment="-u TERM"
      why="the terminal shows no graphics with TERM not set; $nodisplay"
      ;;
    term-dumb)
      environment="TERM=dumb"
      why="the terminal shows no graphics with TERM dumb; $nodisplay"
      ;;
    driver)
      dir=$WORK
      # The current folder, then the installed data folder relative to the executable.
      installed=$(realpath -m "$(dirname "$PROGRAM")/../share/matrix-plane/EGAVGA.BGI")
      why="no graphics driver file EGAVGA.BGI (looked for $WORK/EGAVGA.BGI and $installed)"
      ;;
    esac
    type_text "clear; cd '$dir'"
    keys Enter
    wait_for "a clear pane" has_line '$'
    rm -f "$WORK/err"
    start_program "2> '$WORK/err'" "$environment"
    type_text "1 2 3 4"
    keys Enter
    wait_for "the failure message" has_text "Graphics initialisation failed.Enter first row of matrix:"
    quit_with_zeros
    [[ $(cat "$WORK/err") == "matrix-plane: no graphics: $why" ]] ||
      fail "$setup: standard error: $(cat "$WORK/err")"
  done
  ;;

no-terminal)
  # Neither a display nor a terminal (a session of its own, no controlling terminal): status 1
  # and one line that says what is missing.
  status=0
  timeout 10 setsid -w "$PROGRAM" </dev/null >"$WORK/out" 2>"$WORK/err" || status=$?
  ((status == 1)) || fail "status $status"
  [[ $(cat "$WORK/err") == "matrix-plane: needs a graphical display or a terminal; found neither: no display is named (DISPLAY is not set), and there is no terminal to run in." ]] ||
    fail "standard error: $(cat "$WORK/err")"
  [[ ! -s $WORK/out ]] || fail "standard output: $(cat "$WORK/out")"
  ;;

interrupt-storm)
  # SIGINT after SIGINT from the display until the program is gone, over its whole exit: still
  # Ctrl-Break, status 255.
  start_shell
  start_program
  type_text "1 2 3 4"
  keys Enter
  expect_display col1
  pid=$(program_pid)
  storms=()
  for _ in 1 2 3 4; do
    (for _ in $(seq 100000); do kill -INT "$pid" 2>/dev/null || exit 0; done) &
    storms+=($!)
  done
  expect_exit 255
  kill "${storms[@]}" 2>/dev/null || true
  wait "${storms[@]}" 2>/dev/null || true
  ;;

suspend-prompt)
  # Ctrl-Z while a line is typed; fg brings the line back with its characters, and it goes on.
  start_shell
  start_job
  type_text "0 0"
  wait_for "the echo" has_line "Enter first row of matrix: 0 0"
  keys C-z
  expect_stopped
  resume_job
  wait_for "the line typed before" last_line_is "Enter first row of matrix: 0 0"
  keys Enter
  wait_for "the second prompt" last_line_is "Enter 2nd row of matrix:"
  type_text "0 0"
  keys Enter
  expect_exit 0
  ;;

suspend-display)
  # Ctrl-Z during a trace gives the shell its screen back; fg shows the whole display again.
  start_shell
  start_job
  type_text "1 2 3 4"
  keys Enter
  expect_display col1 col2
  keys C-z
  expect_stopped
  resume_job
  expect_display "1.0" "2.0" "3.0" "4.0" col1 col2
  leave_display
  quit_with_zeros
  ;;

stop-signals)
  # The stop signals from outside, during a trace and at the prompt, each resumed with fg.
  start_shell
  start_job
  type_text "1 2 3 4"
  keys Enter
  expect_display col1
  for signal in TSTP TTIN TTOU; do
    kill -"$signal" "$(program_pid)"
    expect_stopped
    resume_job
    expect_display "1.0" "4.0" col1 col2
  done
  leave_display
  type_text "0 0"
  wait_for "the echo" has_line "Enter first row of matrix: 0 0"
  kill -TSTP "$(program_pid)"
  expect_stopped
  resume_job
  wait_for "the line typed before" last_line_is "Enter first row of matrix: 0 0"
  keys Enter
  type_text "0 0"
  keys Enter
  expect_exit 0
  ;;

legible)
  # The entries as a table at the common sizes: each a word of its own, a blank between the two
  # columns, the second column's entries one above the other.
  start_shell xterm-256color 80 24
  start_program
  type_text "1 2"
  keys Enter
  type_text "-1 0.5"
  keys Enter
  expect_display col1 col2
  # table: "COLUMN1 COLUMN2" of the first row "1.0 ... 2.0" and the second "-1.0 ... 0.5"
  table() {
    pane | perl -CSD -ne 'if (/(?<![^ \x{2800}-\x{28ff}])1\.0( +)2\.0(?![^ \x{2800}-\x{28ff}])/) {
      $a = $-[0]; $b = $+[1] } if (/(?<![^ \x{2800}-\x{28ff}])-1\.0( +)0\.5(?![^ \x{2800}-\x{28ff}])/) {
      $c = $-[0]; $d = $+[1] } END { print "$a $b $c $d\n" }'
  }
  aligned() { read -r a b c d < <(table) && [[ -n $d && $a == "$c" && $b == "$d" ]]; }
  wait_for "the entries as a table at 80x24 (pane: $(table))" aligned
  T resize-window -t mp -x 40 -y 12
  wait_for "the redraw at 40x12" spans_width 40
  wait_for "the entries as a table at 40x12 (pane: $(table))" aligned
  has_text col1 && has_text col2 || fail "a column label is missing at 40x12"
  leave_display
  quit_with_zeros
  ;;

alt-keys)
  # Alt with a key (ESC, then the key) is a key without a character: at the prompt it changes
  # nothing, at a finished display it only ends the display; a lone Esc still erases the line.
  start_shell
  start_program
  type_text "12"
  keys M-x M-1
  type_text " 3"
  wait_for "the echo" has_line "Enter first row of matrix: 12 3"
  keys Enter
  wait_for "the second prompt" has_line "Enter 2nd row of matrix:"
  type_text "4 5"
  keys Enter
  expect_display
  deadline=$(($(now_ms) + WAIT_S * 1000))
  until [[ $(fmt '#{alternate_on}') == 0 ]] && has_text "Enter first row of matrix:"; do
    (($(now_ms) < deadline)) || fail "timed out waiting for the prompt after Alt+x"
    keys M-x
    sleep 0.2
  done
  type_text "0 0"
  wait_for "nothing before the zeros" has_line "Enter first row of matrix: 0 0"
  keys Enter
  type_text "0 0"
  keys Enter
  expect_exit 0
  ;;

matrix-option)
  # --matrix types each matrix as if typed: the first at the first prompt, the next once the
  # display before it has had its final key. A malformed entry is typed as it is and ends the
  # program as it would have when typed; once the matrices are typed, the user types as usual.
  start_shell
  type_text "(echo \$BASHPID > '$WORK/pid'; exec '$PROGRAM' --matrix '2 -1.5 0.5 3' --matrix '1 x 2 3' > '$WORK/out'); echo status=\$?"
  keys Enter
  expect_display "2.0" "-1.5" "0.5" "3.0" "col1" "col2"
  leave_display
  wait_for "the second matrix typed" has_line "Enter first row of matrix: 1 x"
  expect_exit 106
  grep -qx 'Runtime error 106 at 0000:0064\.' "$WORK/out" || fail "standard output: $(cat "$WORK/out")"
  type_text "clear; '$PROGRAM' --matrix '1 0 0 1'; echo status=\$?"
  keys Enter
  expect_display "1.0" "0.0" "col1"
  leave_display
  quit_with_zeros
  ;;

*)
  echo "unknown case $CASE" >&2
  exit 2
  ;;
esac
echo "ok [$CASE]"
