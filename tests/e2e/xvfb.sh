# shellcheck shell=bash
# Sourced by the scripts that need a private X display (tests/e2e/*.sh, tools/bench_window.sh).
# start_xvfb DIR [SIZE]: Xvfb on the first free display, 1024x768 unless SIZE says otherwise, its
# log in DIR/xvfb.log; sets XVFB_PID and exports DISPLAY. Status 1 when it is not ready in 30 s.
start_xvfb() {
  local dir=$1 number
  mkfifo "$dir/displayfd"
  # -displayfd: the server takes the first free display and writes its number when it is ready.
  Xvfb -displayfd 3 -screen 0 "${2:-1024x768}x24" -nolisten tcp -noreset 3>"$dir/displayfd" \
    2>"$dir/xvfb.log" &
  # shellcheck disable=SC2034  # the sourcing script's
  XVFB_PID=$!
  read -r -t 30 number <"$dir/displayfd" || return 1
  export DISPLAY=:$number
}
