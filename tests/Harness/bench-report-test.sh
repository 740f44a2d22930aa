#!/usr/bin/env bash
# scripts/bench-report on run folders of made-up reports: a complete run is
# judged; a run whose player marked no frame (a broken frame marker) gives
# "not measured" for every verdict and a non-zero status; each verdict's own
# guard (measured frames, draws, first scene frames, state calls with the cache
# on and bypassed, figures in the report, frames the glow drew in, the twin
# replaying the recording of the player's glow occluders in each frame, start pairs
# that disagree or a floor that met a busier machine) holds it back alone; a
# verdict not met ends it non-zero too; and the start is judged on the pairs
# that agree when scripts/bench ran more of them.
#   bench-report-test.sh BENCH_REPORT
set -uo pipefail
report=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
pairs=3

# A report of a run: FRAMES frames at FPS frames a second from a first scene frame at 1,000 s, the rest "key value".
write_report() {
  local file=$1 frames=$2 fps=$3; shift 3
  {
    echo "frames $frames"
    echo "frames_measured $(( frames > 25 ? frames - 25 : 0 ))"
    if [ "$frames" -gt 0 ]; then
      echo "first_scene_frame_unix_ns 1000000000000"
      echo "last_present_unix_ns $(( 1000000000000 + (frames - 1) * 1000000000 / fps ))"
    else
      echo "first_scene_frame_unix_ns 0"
      echo "last_present_unix_ns 0"
    fi
    echo "process_created_unix_ns 999100000000"
    for pair in "$@"; do echo "$pair"; done
  } > "$file"
}

# A complete run: every verdict measured and met.
make_run() {
  local dir=$1 marked=${2:-500}
  mkdir -p "$dir"
  local glow_drew=$(( marked > 0 ? marked : 0 ))
  for i in $(seq 1 $pairs); do
    # The floor presents its first frame 1 s after its launch, the player 2.5 s after.
    write_report "$dir/floor-start$i.txt" 25 100
    echo 999000000000 > "$dir/floor-start$i.txt.launch"
    write_report "$dir/player-start$i.txt" "$(( marked > 0 ? 25 : 0 ))" 25
    echo 997500000000 > "$dir/player-start$i.txt.launch"
  done
  for f in floor1 floor2 floor3 floor-long; do write_report "$dir/$f.txt" 500 100 "own_ms_mean 0.01" "own_ms_p95 0.02"; done
  write_report "$dir/twin.txt" 500 25
  write_report "$dir/twin-rectangle.txt" 500 20 "pass glow_occluders 500 4000 0 1500 0.3 0.2 0"
  # The recording of the player's occluders the twin replayed: 3 draws in each of its frames.
  echo "VLMPASS1" > "$dir/glow-occluders.rec"
  printf 'recorded_frame 30\nrecorded_draws 3\nnot_recorded SetRenderTarget 1\n' > "$dir/glow-occluders.rec.txt"
  local player=("own_ms_mean 0.80" "own_ms_p95 1.20" "own_arithmetic_ms_mean 0.10" "own_arithmetic_share 0.125"
    "device_calls_per_frame 600" "draw_calls_per_frame 100" "state_calls_per_frame 90"
    "working_set_start_kb 440000" "working_set_end_kb 450000")
  # Without marked frames every per-frame figure is 0, which the old verdicts took as met.
  [ "$marked" -gt 0 ] || player=("own_ms_mean 0" "own_ms_p95 0" "device_calls_per_frame 0" "draw_calls_per_frame 0"
    "state_calls_per_frame 0")
  write_report "$dir/player-long.txt" "$marked" 10 "${player[@]}"
  write_report "$dir/player-cache.txt" "$marked" 10 "${player[@]}" "pass glow_occluders 0 3 0 1 0.2 0.1 0"
  write_report "$dir/player-nocache.txt" "$marked" 10 "state_calls_per_frame $(( marked > 0 ? 2000 : 0 ))"
  write_report "$dir/player-noglow.txt" "$marked" 20 "${player[@]}"
  write_report "$dir/player-glowview.txt" "$marked" 10 "${player[@]}" "pass glow_occluders $glow_drew 3 0 1 0.2 0.1 0"
  write_report "$dir/player-glowview-noglow.txt" "$marked" 20 "${player[@]}"
  echo "0.4 0.1 0.6 0.3" > "$dir/glow-rectangle.txt"
}

# set_figure FILE KEY VALUE: one figure of a report changed.
set_figure() { awk -v k="$2" -v v="$3" '$1 == k { $0 = k " " v } { print }' "$1" > "$1.new" && mv "$1.new" "$1"; }
# drop_figure FILE KEY: one figure left out of a report.
drop_figure() { awk -v k="$2" '$1 != k' "$1" > "$1.new" && mv "$1.new" "$1"; }
# set_start PAIR FLOOR_MS PLAYER_MS: the start pair's two programs reached their first scene frame that long after launch.
set_start() {
  write_report "$dir/floor-start$1.txt" 25 100; echo $(( 1000000000000 - $2 * 1000000 )) > "$dir/floor-start$1.txt.launch"
  write_report "$dir/player-start$1.txt" 25 25; echo $(( 1000000000000 - $3 * 1000000 )) > "$dir/player-start$1.txt.launch"
}

# The verdicts a report printed, one per line: "WHAT: met", "NOT met" or "not measured".
verdicts() {
  grep -oE '(at most 3 x floor|at most 1 ms|at most 1.5 ms|at most 1.5 x|cache drops at least half|at most 12): (met|NOT met|not measured)' "$1"
}

make_run "$work/complete"
if ! "$report" "$work/complete" $pairs > "$work/complete.out" 2>&1; then fail "a complete run ended with an error"; fi
if [ "$(verdicts "$work/complete.out" | grep -c ': met$')" -ne 6 ]; then
  fail "a complete run was not met on all six verdicts"; cat "$work/complete.out"
fi

# The frame marker broken: the player's runs mark no frame, so nothing of the player was measured.
make_run "$work/unmarked" 0
if "$report" "$work/unmarked" $pairs > "$work/unmarked.out" 2>&1; then fail "a run without marked frames ended well"; fi
if [ "$(verdicts "$work/unmarked.out" | grep -c ': not measured$')" -ne 6 ]; then
  fail "a run without marked frames gave a verdict"; cat "$work/unmarked.out"
fi

# Each guard alone: the change to a complete run, and the verdicts it holds back.
while IFS='|' read -r name change held; do
  dir="$work/$name"
  make_run "$dir"
  eval "$change"
  if "$report" "$dir" $pairs > "$dir.out" 2>&1; then fail "$name: the run ended well"; fi
  for verdict in $held; do
    grep -q "${verdict//_/ }: not measured" "$dir.out" || { fail "$name: '${verdict//_/ }' was judged"; cat "$dir.out"; }
  done
  expected_met=$(( 6 - $(echo $held | wc -w) ))
  [ "$(verdicts "$dir.out" | grep -c ': met$')" -eq $expected_met ] || { fail "$name: another verdict changed"; cat "$dir.out"; }
done <<'EOF'
too few measured frames in the long run|set_figure "$dir/player-long.txt" frames_measured 10|at_most_1_ms at_most_1.5_ms
no draws in the cache run|set_figure "$dir/player-cache.txt" draw_calls_per_frame 0|at_most_12
too few frames in the cache run|set_figure "$dir/player-cache.txt" frames_measured 0|at_most_12 cache_drops_at_least_half
no first scene frame in one start|set_figure "$dir/player-start2.txt" first_scene_frame_unix_ns 0|at_most_3_x_floor
start pairs that spread 0.32, 1.23, 3.42 x|set_start 1 1000 320; set_start 2 1000 1230; set_start 3 1000 3420|at_most_3_x_floor
a floor that took 11.5 s where its others took 1 s|set_start 3 11500 28750|at_most_3_x_floor
no state calls with the cache on|set_figure "$dir/player-cache.txt" state_calls_per_frame 0|cache_drops_at_least_half
no own CPU figures in the long run|drop_figure "$dir/player-long.txt" own_ms_mean; drop_figure "$dir/player-long.txt" own_ms_p95|at_most_1_ms at_most_1.5_ms
no device calls in the cache run's report|drop_figure "$dir/player-cache.txt" device_calls_per_frame|at_most_12
no state calls with the cache bypassed|set_figure "$dir/player-nocache.txt" state_calls_per_frame 0|cache_drops_at_least_half
the glow never drawn held on it|set_figure "$dir/player-glowview.txt" pass "glow_occluders 0 3 0 1 0.2 0.1 0"|at_most_1.5_x
the glow drawn in one frame held on it|set_figure "$dir/player-glowview.txt" pass "glow_occluders 1 3 0 1 0.2 0.1 0"|at_most_1.5_x
no recording of the player's occluders|rm "$dir/glow-occluders.rec"|at_most_1.5_x
the twin drew its one quad, not the recording|set_figure "$dir/twin-rectangle.txt" pass "glow_occluders 500 1000 0 500 0.3 0.2 0"|at_most_1.5_x
a recording without draws|set_figure "$dir/glow-occluders.rec.txt" recorded_draws 0; set_figure "$dir/twin-rectangle.txt" pass "glow_occluders 500 1000 0 0 0.3 0.2 0"|at_most_1.5_x
EOF

# A verdict not met ends the script non-zero as well.
dir="$work/slow-own"
make_run "$dir"
set_figure "$dir/player-long.txt" own_ms_mean 1.40
if "$report" "$dir" $pairs > "$dir.out" 2>&1; then fail "a run with own CPU over its target ended well"; fi
grep -q "at most 1 ms: NOT met" "$dir.out" || { fail "own CPU over its target was not 'NOT met'"; cat "$dir.out"; }

# Two more pairs after the first three disagreed: the three that agree (2.4, 2.5, 2.6 x; 0.32 and 3.9 apart) are
# judged, their median.
dir="$work/more-pairs"
make_run "$dir"
set_start 1 1000 2500; set_start 2 1000 320; set_start 3 1000 2600; set_start 4 1000 3900; set_start 5 1000 2400
[ "$("$report" --start-agreeing "$dir" $pairs)" = 3 ] || fail "more pairs: not three pairs agreeing"
if ! "$report" "$dir" $pairs > "$dir.out" 2>&1; then fail "more pairs: the run ended with an error"; cat "$dir.out"; fi
grep -q "at most 3 x floor: met (2.50 x, median of the 3 of 5 pairs that agree" "$dir.out" \
  || { fail "more pairs: the agreeing pairs' median was not judged"; cat "$dir.out"; }
dir="$work/spread-pairs"
make_run "$dir"
set_start 1 1000 320; set_start 2 1000 1230; set_start 3 1000 3420
[ "$("$report" --start-agreeing "$dir" $pairs)" = 1 ] || fail "spread pairs: more than one pair agreeing"

# Near the bar the pairs' spread must not decide: the late evening's six ratios (3.24, 2.97, 3.61, 3.32, 2.93, 2.40 x)
# read "NOT met" all six and "met" on the first five, so neither is a verdict: the start is unsettled, not measured,
# and scripts/bench would run more pairs. Pairs clear of the bar settle it, and then the verdict stays what it is with
# any one pair left out (tried on the run below the bar).
# start_run DIR RATIO...: a complete run whose start pairs have these player/floor ratios (the floor at 1 s).
start_run() {
  local dir=$1 i=0 ratio; shift
  make_run "$dir"
  rm -f "$dir"/floor-start*.txt* "$dir"/player-start*.txt*
  for ratio in "$@"; do i=$((i + 1)); set_start $i 1000 "$(awk -v r="$ratio" 'BEGIN { printf "%d", r * 1000 }')"; done
}
start_verdict() { grep -oE 'at most 3 x floor: (met|NOT met|not measured)' "$1" | sed 's/.*: //'; }
dir="$work/evening"
start_run "$dir" 3.24 2.97 3.61 3.32 2.93 2.40
"$report" "$dir" 5 > "$dir.out" 2>&1
[ "$(start_verdict "$dir.out")" = "not measured" ] && grep -q "unsettled" "$dir.out" \
  || { fail "evening pairs: a verdict that one pair turns was given"; cat "$dir.out"; }
[ "$("$report" --start-settled "$dir" 5)" = unsettled ] || fail "evening pairs: scripts/bench would stop running pairs"
while IFS='|' read -r name ratios expected; do
  dir="$work/settled-$name"
  start_run "$dir" $ratios
  "$report" "$dir" 5 > "$dir.out" 2>&1
  [ "$(start_verdict "$dir.out")" = "$expected" ] || { fail "$name: the whole run was not '$expected'"; cat "$dir.out"; }
  [ "$("$report" --start-settled "$dir" 5)" = settled ] || fail "$name: not settled"
  [ "$name" = below ] || continue
  leave=0
  for left_out in $ratios; do
    leave=$((leave + 1)); kept=(); i=0
    for ratio in $ratios; do i=$((i + 1)); [ $i -eq $leave ] || kept+=("$ratio"); done
    start_run "$dir.without$leave" "${kept[@]}"
    "$report" "$dir.without$leave" 5 > "$dir.without$leave.out" 2>&1
    [ "$(start_verdict "$dir.without$leave.out")" = "$expected" ] \
      || { fail "$name: the pair at $left_out x left out turned the verdict"; cat "$dir.without$leave.out"; }
  done
done <<'EOF'
below|2.41 2.62 2.55 2.78 2.49 2.70|met
above|3.45 3.71 3.38 3.92 3.55 3.60|NOT met
EOF

[ $failures -eq 0 ] && echo "bench-report: all cases passed"
exit $((failures > 0))
