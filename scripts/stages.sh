# Sourced by the scripts that run CI's stages (.ci/run, scripts/test.sh).
#   stage NAME COMMAND [ARGS...]   runs the command (a function or a program) and prints
#                                  its wall time and the CPU seconds (user + system) of
#                                  everything it started
#   stage_summary                  prints every stage timed so far and the totals
# The stages of one run, across the scripts it calls, go to the file $ORV_STAGE_LOG.
# The CPU seconds divided by the cores say what the stage takes on a quiet machine when
# the wall time was measured on a busy one.

if [ -z "${ORV_STAGE_LOG:-}" ]; then
  ORV_STAGE_LOG="$(mktemp)"
  export ORV_STAGE_LOG
  trap 'rm -f "$ORV_STAGE_LOG" "$ORV_STAGE_LOG".*' EXIT
fi

# The CPU seconds of this shell's children that have ended. `times` runs in this shell
# (in a pipe or $(...) it would count a fresh subshell's).
_stage_cpu() {
  times >"$ORV_STAGE_LOG.times"
  awk 'NR == 2 {
      t = 0
      for (i = 1; i <= 2; i++) { split($i, a, /[ms]/); t += a[1] * 60 + a[2] }
      printf "%.1f\n", t }' "$ORV_STAGE_LOG.times"
}

stage() {
  local name="$1" t0 c0 wall cpu
  shift
  echo "== $name"
  t0="$(date +%s.%N)"
  _stage_cpu >"$ORV_STAGE_LOG.c0"
  c0="$(cat "$ORV_STAGE_LOG.c0")"
  "$@"
  wall="$(awk -v a="$t0" -v b="$(date +%s.%N)" 'BEGIN { printf "%.0f", b - a }')"
  _stage_cpu >"$ORV_STAGE_LOG.c1"
  cpu="$(awk -v a="$c0" -v b="$(cat "$ORV_STAGE_LOG.c1")" 'BEGIN { printf "%.0f", b - a }')"
  printf '%s\t%s\t%s\n' "$name" "$wall" "$cpu" >>"$ORV_STAGE_LOG"
  echo "== $name: ${wall} s wall, ${cpu} CPU s (user + system)"
}

stage_summary() {
  local cores="${ORV_JOBS:-$(nproc)}"
  awk -F '\t' -v cores="$cores" '
    function mmss(s) { return sprintf("%d:%02d", int(s / 60), s % 60) }
    { printf "  %-34s %7s wall %9d CPU s\n", $1, mmss($2), $3; w += $2; c += $3 }
    END {
      printf "  %-34s %7s wall %9d CPU s\n", "total", mmss(w), c
      printf "  CPU s / %d cores: %s\n", cores, mmss(c / cores)
    }' "$ORV_STAGE_LOG"
}
