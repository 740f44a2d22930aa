#!/usr/bin/env bash
# scripts/bench-beside-report on side-by-side folders of made-up round reports:
# the means of both sides, B's ratio to A with the spread of the rounds'
# ratios, this tree's own CPU judged on its rounds' mean, "not measured" (and a
# non-zero status) when a side's rounds disagree or a round was not measured,
# each step's own and platform time on both sides (an earlier build that marked
# none reads "-"), and this tree's start from its start pairs.
#   bench-beside-report-test.sh BENCH_BESIDE_REPORT
set -uo pipefail
report=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# round_report FILE OWN_MEAN OWN_P95 [FRAMES_MEASURED] [STEP_LINE...]: one round's report.
round_report() {
  local file=$1 mean=$2 p95=$3 frames=${4:-975}; shift 3; [ $# -gt 0 ] && shift
  {
    echo "frames $((frames + 25))"
    echo "frames_measured $frames"
    echo "own_ms_mean $mean"
    echo "own_ms_p95 $p95"
    echo "own_ms_median $mean"
    echo "device_calls_per_frame 1000.0"
    echo "draw_calls_per_frame 190.0"
    echo "pass grass $((frames + 25)) 75 2 30 0.3300 0.2900 0"
    for line in "$@"; do echo "$line"; done
  } > "$file"
}

# make_side DIR COMMIT "MEAN P95 [FRAMES]" ... : a side's rounds, one quoted triple each; STEPS (an array) added to each.
steps=()
make_side() {
  local dir=$1 commit=$2 r=0; shift 2
  mkdir -p "$dir"; echo "$commit" > "$dir/commit"
  for round in "$@"; do
    r=$((r + 1))
    # shellcheck disable=SC2086
    set -- $round
    round_report "$dir/round$r.txt" "$1" "$2" "${3:-975}" "${steps[@]}"
  done
}

# run_case NAME PAIRS: runs the report on the case's folder; its output in $out, its status in $got.
run_case() {
  "$report" "$work/$1" "${2:-0}" > "$work/$1.out" 2>&1
  got=$?
  out=$(cat "$work/$1.out")
}
# A line of the output holds the text, runs of blanks read as one.
expect() {
  tr -s ' ' <<<"$out" | grep -qF -- "$(tr -s ' ' <<<"$2")" || { fail "$1: no '$2'"; echo "$out"; }
}
expect_status() {
  if [ "$2" = 0 ]; then [ "$got" -eq 0 ] || fail "$1: status $got"; else [ "$got" -ne 0 ] || fail "$1: status 0"; fi
}

# Both sides measured and agreeing: B's rounds 0.80, 0.99, 0.84 against A's 1.00, 1.10, 1.05.
name=agreeing
make_side "$work/$name/a" 1eb0cc7c "1.00 1.50" "1.10 1.70" "1.05 1.60"
make_side "$work/$name/b" "this tree" "0.80 1.20" "0.99 1.40" "0.84 1.30"
run_case $name
expect $name "own CPU a frame, mean, ms           1.000 1.100 1.050              0.800 0.990 0.840"
expect $name "    1.050     0.877   0.83 x (0.80 to 0.90)"
expect $name "0.877 ms, at most 1 ms: met"
expect $name "1.300 ms, at most 1.5 ms: met"
expect $name "own CPU a frame, mean, B / A                   0.83 x (rounds 0.80 to 0.90): lower than A in every round"
expect_status $name 0

# The rounds' ratios on both sides of 1: the two builds read the same.
name=within-spread
make_side "$work/$name/a" 1eb0cc7c "1.00 1.40" "1.00 1.40"
make_side "$work/$name/b" "this tree" "0.95 1.40" "1.05 1.40"
run_case $name
expect $name "1.00 x (rounds 0.95 to 1.05): the same as A within the rounds' spread"
expect_status $name 0

# This tree's rounds 1.8 x apart: neither of its verdicts nor the comparison is given.
name=b-disagrees
make_side "$work/$name/a" 1eb0cc7c "1.00 1.40" "1.00 1.40"
make_side "$work/$name/b" "this tree" "0.50 1.00" "0.90 1.10"
run_case $name
expect $name "0.700 ms, at most 1 ms: not measured (B's rounds disagree: 0.500 to 0.900, over 1.3 x)"
expect $name "1.050 ms, at most 1.5 ms: met"
expect $name "B / A                   not measured (B's rounds disagree: 0.500 to 0.900, over 1.3 x)"
expect_status $name 1

# The earlier build's rounds disagree: this tree is judged, the comparison is not.
name=a-disagrees
make_side "$work/$name/a" 1eb0cc7c "0.60 1.40" "1.20 1.40"
make_side "$work/$name/b" "this tree" "0.80 1.20" "0.82 1.20"
run_case $name
expect $name "0.810 ms, at most 1 ms: met"
expect $name "B / A                   not measured (A's rounds disagree: 0.600 to 1.200, over 1.3 x)"
expect_status $name 1

# A round of this tree with too few frames (a player that stopped early): not measured, not judged on the others.
name=short-round
make_side "$work/$name/a" 1eb0cc7c "1.00 1.40" "1.00 1.40"
make_side "$work/$name/b" "this tree" "0.80 1.20" "0.40 0.60 10"
run_case $name
expect $name "own CPU a frame, mean, ms           1.000 1.000                    0.800 -"
expect $name "at most 1 ms: not measured (round 2 of B not measured)"
expect_status $name 1

# A round one side never wrote: not measured.
name=missing-round
make_side "$work/$name/a" 1eb0cc7c "1.00 1.40" "1.00 1.40"
make_side "$work/$name/b" "this tree" "0.80 1.20"
run_case $name
expect $name "2 rounds, A then B in each"
expect $name "at most 1 ms: not measured (round 2 of B not measured)"
expect_status $name 1

# Agreeing rounds over the targets.
name=over-target
make_side "$work/$name/a" 1eb0cc7c "1.00 1.40" "1.00 1.40"
make_side "$work/$name/b" "this tree" "1.10 1.60" "1.12 1.70"
run_case $name
expect $name "1.110 ms, at most 1 ms: NOT met"
expect $name "1.650 ms, at most 1.5 ms: NOT met"
expect $name "1.11 x (rounds 1.10 to 1.12): higher than A in every round"
expect_status $name 1

# Steps: this tree marks them, the earlier build does not; then both.
name=steps
# The earlier build marks no steps: its whole frame is no "rest outside the steps".
steps=("step_frames 975" "step_outside 975 0.9000 0.3000 1000.0 130.0")
make_side "$work/$name/a" 1eb0cc7c "1.00 1.40" "1.00 1.40"
steps=("step_frames 975" "step UpdateScenes 975 0.3000 0.1000 120.0 20.0" "step RenderGrass 975 0.0400 0.2900 75.0 30.0"
  "step_outside 975 0.2000 0.0500 40.0 1.0")
make_side "$work/$name/b" "this tree" "0.80 1.20" "0.82 1.20"
run_case $name
expect $name "  UpdateScenes                   -    0.3000       -           -    0.1000"
expect $name "  RenderGrass                    -    0.0400       -           -    0.2900"
expect $name "  (outside)                      -    0.2000       -           -    0.0500"
expect $name "  grass                     0.0400    0.0400    1.00      0.2900    0.2900"
name=steps-both
steps=("step_frames 975" "step UpdateScenes 975 0.4000 0.1000 120.0 20.0" "step_outside 975 0.2000 0.0500 40.0 1.0")
make_side "$work/$name/a" 1eb0cc7c "1.00 1.40" "1.00 1.40"
steps=("step_frames 975" "step UpdateScenes 975 0.3000 0.1000 120.0 20.0" "step_outside 975 0.2000 0.0500 40.0 1.0")
make_side "$work/$name/b" "this tree" "0.80 1.20" "0.82 1.20"
run_case $name
expect $name "  UpdateScenes              0.4000    0.3000    0.75      0.1000    0.1000"
steps=()

# The start: judged from this tree's start pairs when they are asked for; none run is not measured.
name=start
make_side "$work/$name/a" 1eb0cc7c "1.00 1.40" "1.00 1.40"
make_side "$work/$name/b" "this tree" "0.80 1.20" "0.82 1.20"
for i in 1 2; do
  # The floor's first frame 1 s after its launch, the player's 2.5 s after.
  printf 'frames 25\nfirst_scene_frame_unix_ns 1000000000000\nprocess_created_unix_ns 999100000000\n' \
    > "$work/$name/b/floor-start$i.txt"
  echo 999000000000 > "$work/$name/b/floor-start$i.txt.launch"
  cp "$work/$name/b/floor-start$i.txt" "$work/$name/b/player-start$i.txt"
  echo 997500000000 > "$work/$name/b/player-start$i.txt.launch"
done
run_case $name 2
expect $name "at most 3 x floor: met (2.50 x"
expect_status $name 0
run_case $name 3
expect $name "at most 3 x floor: not measured"
expect_status $name 1

[ $failures -eq 0 ] && echo "bench-beside-report: all cases passed"
exit $((failures > 0))
