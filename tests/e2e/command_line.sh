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
# ARGUMENTS are split at blanks; '' stands for one empty argument.
ROWS=(
  "|--help|0|^Usage: matrix-plane \[--window . --terminal\]$|"
  "|--version|0|^matrix-plane $VERSION$|"
  "|--bogus|2||^matrix-plane: unknown argument '--bogus'$"
  "|-h|2||^Usage: matrix-plane"
  "|''|2||unknown argument ''"
  "|--HELP|2||unknown argument '--HELP'"
  "|--help --version|2||^matrix-plane: too many arguments$"
  "|--window --terminal|2||too many arguments"
  "||1||needs a graphical display or a terminal"
  "|--window|1||^matrix-plane: cannot open a window: no display is named"
  "|--terminal|1||^matrix-plane: cannot run in a terminal: "
  # SDL is loaded and its dummy driver refused: the module loaded, every symbol it needs found.
  "SDL_VIDEODRIVER=dummy|--window|1||^matrix-plane: cannot open a window: [^/]*$"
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
    if [ "$a" = "''" ]; then argv+=(""); else argv+=("$a"); fi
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

# The help is one screen: at most 24 lines of at most 80 columns.
timeout 20 "$PROGRAM" --help >"$WORK/help" 2>&1
lines=$(wc -l <"$WORK/help")
widest=$(awk '{ if (length($0) > w) w = length($0) } END { print w + 0 }' "$WORK/help")
if [ "$lines" -gt 24 ] || [ "$widest" -gt 80 ]; then
  echo "FAIL the help is $lines lines, the widest $widest columns (one screen: 24 by 80)"
  failures=$((failures + 1))
fi

[ $failures = 0 ] || { echo "$failures failed"; exit 1; }
