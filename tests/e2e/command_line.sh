#!/usr/bin/env bash
# The command line as a table: arguments and environment, the exit status, and what must stand on
# standard output and standard error. Every run is in a session of its own with no terminal and no
# display unless the row names one, and is bounded by timeout.
#   command_line.sh PROGRAM VERSION
set -uo pipefail

PROGRAM=$1
VERSION=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0

# Each row: ENV | ARGUMENTS | STATUS | STDOUT (grep -E, "" for empty) | STDERR (grep -E, "" for empty)
# ARGUMENTS are split at blanks; '' stands for one empty argument, and _ for a blank inside one.
ROWS=(
  "|--help|0|^Usage: matrix-plane \[--window . --terminal\] \[--matrix \"A B C D\"\]\.\.\.$|"
  "|--version|0|^matrix-plane $VERSION$|"
  "|--bogus|2||^matrix-plane: unknown argument '--bogus'$"
  "|-h|2||^Usage: matrix-plane"
  "|''|2||unknown argument ''"
  "|--HELP|2||unknown argument '--HELP'"
  "|--help --version|2||^matrix-plane: too many arguments$"
  "|--matrix 1_2_3_4 --help|2||^matrix-plane: too many arguments$"
  "|--window --terminal|2||^matrix-plane: --window and --terminal exclude each other$"
  "|--terminal --terminal|2||exclude each other"
  "|--matrix|2||^matrix-plane: --matrix needs the four entries"
  "|--matrix 1_2_3|2||^matrix-plane: --matrix takes the four entries in one argument, \"A B C D\", not '1 2 3'$"
  "|--matrix 1_2_3_4 --matrix 1_2_3_4_5|2||not '1 2 3 4 5'$"
  "|--matrix ''|2||not ''$"
  # A malformed entry is typed as it is, and is the program's to report: the command line is right.
  "|--matrix 1_x_2_3 --matrix 0_0_0_0|1||needs a graphical display or a terminal"
  "||1||needs a graphical display or a terminal"
  "|--window|1||^matrix-plane: cannot open a window: no display is named"
  "|--terminal|1||^matrix-plane: cannot run in a terminal: standard input is not a terminal, and there is no controlling terminal$"
  "DISPLAY=:999|--window|1||^matrix-plane: cannot open a window: the display :999 could not be opened$"
  # SDL is loaded and its dummy driver refused: the module loaded, every symbol it needs found.
  "SDL_VIDEODRIVER=dummy|--window|1||^matrix-plane: cannot open a window: SDL's video driver dummy shows no window$"
)

check() { # check WHAT PATTERN FILE
  local what=$1 pattern=$2 file=$3
  if [ -z "$pattern" ]; then
    [ ! -s "$file" ] && return 0
    echo "  $what should be empty: $(head -c 300 "$file")"
    return 1
  fi
  grep -qE -- "$pattern" "$file" && return 0
  echo "  $what does not match /$pattern/: $(head -c 300 "$file")"
  return 1
}

for row in "${ROWS[@]}"; do
  IFS='|' read -r env args want out err <<<"$row"
  argv=()
  for a in $args; do
    if [ "$a" = "''" ]; then argv+=(""); else argv+=("${a//_/ }"); fi
  done
  # shellcheck disable=SC2086
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER $env timeout 20 setsid -w "$PROGRAM" \
    "${argv[@]}" </dev/null >"$WORK/out" 2>"$WORK/err"
  status=$?
  ok=1
  [ "$status" = "$want" ] || { echo "  status $status, expected $want"; ok=0; }
  check "standard output" "$out" "$WORK/out" || ok=0
  check "standard error" "$err" "$WORK/err" || ok=0
  if [ $ok = 1 ]; then
    echo "ok   [$env] matrix-plane $args"
  else
    echo "FAIL [$env] matrix-plane $args"
    failures=$((failures + 1))
  fi
done

# --help and --version whose text cannot be written end with a failure, as GNU tools do.
for option in --help --version; do
  timeout 20 "$PROGRAM" "$option" >/dev/full 2>"$WORK/err"
  status=$?
  if [ "$status" = 1 ] && [ "$(cat "$WORK/err")" = "matrix-plane: write error: No space left on device" ]; then
    echo "ok   matrix-plane $option >/dev/full"
  else
    echo "FAIL matrix-plane $option >/dev/full: status $status, standard error: $(cat "$WORK/err")"
    failures=$((failures + 1))
  fi
done

# The help is one screen: at most 24 lines of at most 80 columns.
timeout 20 "$PROGRAM" --help >"$WORK/help" 2>&1
lines=$(wc -l <"$WORK/help")
widest=$(awk '{ if (length($0) > w) w = length($0) } END { print w + 0 }' "$WORK/help")
if [ "$lines" -gt 24 ] || [ "$widest" -gt 80 ]; then
  echo "FAIL the help is $lines lines, the widest $widest columns (one screen: 24 by 80)"
  failures=$((failures + 1))
fi

[ $failures = 0 ] || { echo "$failures failed"; exit 1; }
