#!/usr/bin/env bash
# The test harness itself (scripts/wine-run), with a program that makes a window
# and a device:
# - a run during which Wine starts its desktop process anew returns at once to a
#   caller reading its output through a pipe (the new desktop process inherits
#   the program's streams and lives on after it);
# - a display that went away (its Xvfb ended, or its socket file removed) is
#   replaced before the next program runs.
#   harness-test.sh WINE_RUN PROGRAM GTEST_FILTER    (VELMORA_WINEPREFIX set, as ctest does)
set -uo pipefail
wine_run=$1 program=$2 filter=$3
prefix=${VELMORA_WINEPREFIX:?}
state="$prefix.harness"
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# The Unix pids of this prefix's desktop process (explorer.exe /desktop).
desktop_pids() {
  local p
  for p in /proc/[0-9]*; do
    tr '\0' ' ' < "$p/cmdline" 2>/dev/null | grep -qi 'explorer.exe /desktop' || continue
    tr '\0' '\n' < "$p/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$prefix" && echo "${p#/proc/}"
  done
}

# run_program NAME: runs the program through the harness, its output read
# through a pipe as ctest reads it; sets waited to the seconds the caller waited.
waited=0
run_program() {
  local start=$SECONDS
  timeout 240 "$wine_run" "$program" --gtest_filter="$filter" | cat > "$state/$1.out"
  local status=("${PIPESTATUS[@]}")
  waited=$((SECONDS - start))
  [ "${status[0]}" -eq 0 ] || { fail "$1: the program ended with ${status[0]}"; cat "$state/$1.out"; }
}

xvfb_pid() { cut -d' ' -f1 "$state/xvfb.pid"; }

echo "A first run starts the harness and Wine's desktop process"
run_program first
[ -n "$(desktop_pids)" ] || fail "no desktop process after a program made a window"

echo "The desktop process ended: the next run starts it anew and still returns at once"
"$wine_run" taskkill /f /im explorer.exe > /dev/null 2>&1
for _ in $(seq 50); do [ -z "$(desktop_pids)" ] && break; sleep 0.1; done
[ -z "$(desktop_pids)" ] || fail "the desktop process did not end"
run_program restarted-desktop
[ -n "$(desktop_pids)" ] || fail "the program did not start a desktop process"
echo "  waited $waited s"
[ "$waited" -le 60 ] || fail "the caller waited $waited s for a program whose run restarted the desktop process"

echo "The display's Xvfb ended: the next run gets a new display"
old=$(xvfb_pid)
kill "$old"
for _ in $(seq 50); do kill -0 "$old" 2>/dev/null || break; sleep 0.1; done
run_program xvfb-ended
[ "$(xvfb_pid)" != "$old" ] || fail "the harness kept the ended display"

echo "The display's socket file removed: the next run gets a new display"
old=$(xvfb_pid)
rm -f "/tmp/.X11-unix/X$(cut -c2- "$state/display")"
run_program socket-removed
[ "$(xvfb_pid)" != "$old" ] || fail "the harness kept the display without its socket"
kill -0 "$old" 2>/dev/null && fail "the display without its socket still runs"

[ $failures -eq 0 ] && echo "harness: all passed"
exit $failures
