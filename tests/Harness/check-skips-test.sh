#!/usr/bin/env bash
# scripts/check-skips on small ctest logs: a skip whose reason is on the list
# passes, one that is not fails the run, and GoogleTest's closing summary of
# skipped tests (names without times) is not counted twice.
#   check-skips-test.sh CHECK_SKIPS
set -uo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

printf '# what the platform lacks\nno YUV overlay surface here\n' > "$work/reasons"
# skipped TEST REASON: one skipped test as GoogleTest prints it, with Windows line ends.
skipped() { printf '[ RUN      ] %s\r\nC:/src/Tests.cpp:12: Skipped\r\n%s\r\n\r\n[  SKIPPED ] %s (3 ms)\r\n' "$1" "$2" "$1"; }
summary() { printf '[  SKIPPED ] 1 test, listed below:\r\n[  SKIPPED ] %s\r\n' "$1"; }

{ skipped Overlay.Shows "no YUV overlay surface here: DDERR_NOOVERLAYHW"; summary Overlay.Shows; } > "$work/listed.log"
"$check" "$work/reasons" "$work/listed.log" > "$work/listed.out" 2>&1 || fail "a listed reason failed the run"
grep -q '^Skipped tests: 1$' "$work/listed.out" || { fail "the listed skip was not counted once"; cat "$work/listed.out"; }

{ skipped Overlay.Shows "no YUV overlay surface here"; skipped Sound.Plays "no DirectSound device"; } > "$work/new.log"
if "$check" "$work/reasons" "$work/new.log" > "$work/new.out" 2>&1; then fail "an unlisted reason passed the run"; fi
grep -q 'Sound.Plays: no DirectSound device  <- not a reason' "$work/new.out" || { fail "the unlisted skip was not named"; cat "$work/new.out"; }

printf '[ RUN      ] A.B\r\n[       OK ] A.B (1 ms)\r\n' > "$work/none.log"
"$check" "$work/reasons" "$work/none.log" > "$work/none.out" 2>&1 || fail "a run without skips failed"

[ $failures -eq 0 ] && echo "check-skips: all cases passed"
exit $((failures > 0))
