#!/usr/bin/env bash
# scripts/bench-soak-report on soak folders of made-up reports: the player's
# verdict as the counting layer gave it ("met", "NOT met"), "not measured" for a
# run the rule could not judge, a run that left no figures and a verdict on too
# few judged frames; the status is 0 only for "met".
#   bench-soak-report-test.sh BENCH_SOAK_REPORT
set -uo pipefail
report=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# A soak's reports: the player's with the layer's VERDICT over JUDGED frames (nothing at all for "none"), the floor's.
make_soak() {
  local dir=$1 verdict=$2 judged=$3
  mkdir -p "$dir"
  if [ "$verdict" != none ]; then
    printf '%s\n' "frames 20100" "first_scene_frame_unix_ns 1000000000000" "last_present_unix_ns 8620000000000" \
      "working_set_at_frame 16001 529540" "working_set_settled_frame 16001" "working_set_settled_kb 529540" \
      "working_set_end_kb 529544" "working_set_judged_frames $judged" "working_set_trend_kb_per_1000_frames 1.3" \
      "working_set_verdict $verdict" > "$dir/soak-player.txt"
  fi
  printf '%s\n' "frames 20100" "working_set_settled_kb 228352" "working_set_verdict not-met" > "$dir/soak-floor.txt"
}

while IFS='|' read -r name verdict judged expected status; do
  dir="$work/${name// /-}"
  make_soak "$dir" "$verdict" "$judged"
  "$report" "$dir" 16000 > "$dir.out" 2>&1
  got=$?
  grep -q "flat (at most 16 KB per 1,000 frames): $expected" "$dir.out" || { fail "$name: not '$expected'"; cat "$dir.out"; }
  if [ "$status" = 0 ]; then [ $got -eq 0 ] || fail "$name: status $got"
  else [ $got -ne 0 ] || fail "$name: status 0"; fi
done <<'EOF_CASES'
flat after settling|met|4099|met|0
growing after settling|not-met|4099|NOT met|1
too few frames after settling|not-judged|2000|not measured: at least 4000 frames|1
a player run that left no figures|none|0|not measured: no figures|1
met on fewer frames than the rule judges|met|3999|not measured: the verdict rests on 3999 judged frames|1
EOF_CASES

[ $failures -eq 0 ] && echo "bench-soak-report: all cases passed"
exit $((failures > 0))
