#!/usr/bin/env bash
# The test harness itself (scripts/wine-run), with HarnessWindow.exe:
# - a program on whose behalf Wine starts its desktop process returns at once to
#   a caller reading its output through a pipe, although that desktop process
#   inherited the program's streams and lives on after it (here because a
#   second program still uses the desktop);
# - a display that went away (its Xvfb ended, or its socket file removed) is
#   replaced before the next program runs;
# - a display its last client leaves keeps what it holds: an Xvfb that starts anew then drops the desktop process of
#   a program opening it meanwhile (the next of a slot), whose windows then fail;
# - the programs of one display slot (ctest's resource groups, scripts/test)
#   share its display one after another, each with a server of its own, and
#   the server of the program before ends; a program that wants another screen
#   size gets a display of that size;
# - a GoogleTest program that ends with status 0 but without GoogleTest's
#   closing summary (it died partway) fails;
# - a GoogleTest program Wine could not start (status 1, nothing printed) is started once more, and only once; one
#   that printed before it failed is not started again;
# - a pid file names a running process only while that very process runs: not
#   once it has ended unreaped (a zombie), nor a later process with its pid;
# - the tests' programs run with Wine's Direct3D command-stream thread as asked (off unless told);
# - a test prefix has the crash dialog off and unmanaged windows, and its server boots without the event log and
#   plug-and-play services and with its drivers in one process;
# - a FUSE view a killed test left stalled below the harness's folder is ended by `wine-stop --all`: the read it held
#   fails at once and the mount goes.
#   harness-test.sh WINE_RUN HARNESS_WINDOW_EXE    (VELMORA_WINEPREFIX set, as ctest does)
set -uo pipefail
wine_run=$1 program=$2
prefix=${VELMORA_WINEPREFIX:?}
state="$prefix.harness"
out="$(dirname "$prefix")/harness-test"
rm -rf "$out"; mkdir -p "$out"
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
. "$(dirname "$wine_run")/harness-pids.sh"

# within SECONDS COMMAND...: COMMAND holds within SECONDS, asked again every tenth of a second. Whether a process
# ended is never looked at once: on a busy machine a process ends, and its reaper gets to it, in its own time. The
# bound is past wine-stop's own wait for a server or a display told to end (up to 70 s: Wine's own 10 s, then 60 s),
# which a server writing its registry on two cores shared with four other jobs can need.
ending_bound=90
within() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do [ $SECONDS -lt $deadline ] || return 1; sleep 0.1; done
}
# ended PIDFILE: the process the pid file names has ended, asked as the harness asks (an unreaped zombie has ended).
ended() { ! still_running "$1"; }

# The Unix pids of this prefix's desktop process (explorer.exe /desktop). One
# grep over every process first: two programs for each of a busy machine's
# hundreds of processes took 20 s a look.
desktop_pids() {
  local f p
  for f in $(grep -lais 'explorer\.exe' /proc/[0-9]*/cmdline); do
    p=${f%/cmdline}
    { tr '\0' ' ' < "$f"; } 2>/dev/null | grep -qi 'explorer.exe /desktop' || continue
    grep -qsxzF "WINEPREFIX=$prefix" "$p/environ" && echo "${p#/proc/}"
  done
}
no_desktop() { [ -z "$(desktop_pids)" ]; }

# run_window NAME [ARGS...]: a window through the harness, its output read
# through a pipe as ctest reads it; sets waited to the seconds the caller waited.
waited=0
run_window() {
  local name=$1 start=$SECONDS; shift
  timeout 500 "$wine_run" "$program" --window "$@" 2>&1 | cat > "$out/$name.out"
  local status=("${PIPESTATUS[@]}")
  waited=$((SECONDS - start))
  [ "${status[0]}" -eq 0 ] || { fail "$name: the program ended with ${status[0]}"; cat "$out/$name.out"; }
}
display_state() { cat "$state/display-state"; }
xvfb_pid() { cut -d' ' -f1 "$(display_state)/xvfb.pid"; }

echo "A program on whose behalf Wine starts the desktop process returns at once"
run_window first
within $ending_bound no_desktop || fail "the desktop process outlived its only program"
# The first program makes a window (Wine starts the desktop process for it and
# hands it the program's streams), and ends once a second program uses the
# desktop too: the desktop process then lives on after the first.
"$wine_run" "$program" --wait HarnessFirstHasAWindow --window --set HarnessSecondHasAWindow --wait HarnessSecondMayEnd \
  > "$out/second.out" 2>&1 &
second=$!
run_window first-of-two --set HarnessFirstHasAWindow --wait HarnessSecondHasAWindow
echo "  waited $waited s"
# The second program ends only when told to: had the desktop process held the
# pipe, the caller would have returned only after the second one gave up waiting.
[ -n "$(start_time $second)" ] || fail "the caller returned only after the second program ended: the desktop process held its pipe"
[ -n "$(desktop_pids)" ] || echo "  note: no desktop process seen while the second program runs"
"$wine_run" "$program" --set HarnessSecondMayEnd > /dev/null 2>&1
wait $second || { fail "the second program ended with $?"; cat "$out/second.out"; }

# The display's Xvfb as its pid file names it now (pid and start time), kept aside; and whether the display is still
# that one.
old_xvfb="$out/old-xvfb.pid"
keep_xvfb() { cp "$(display_state)/xvfb.pid" "$old_xvfb"; }
same_xvfb() { cmp -s "$(display_state)/xvfb.pid" "$old_xvfb"; }

echo "The display's Xvfb ended: the next run gets a new display"
keep_xvfb
kill "$(xvfb_pid)"
within $ending_bound ended "$old_xvfb" || fail "the display's Xvfb did not end when killed"
run_window xvfb-ended
same_xvfb && fail "the harness kept the ended display"

echo "The display's socket file removed: the next run gets a new display"
keep_xvfb
rm -f "/tmp/.X11-unix/X$(cut -c2- "$(display_state)/display")"
run_window socket-removed
same_xvfb && fail "the harness kept the display without its socket"
within $ending_bound ended "$old_xvfb" || fail "the display without its socket still runs"

echo "The programs of a display slot share its display, each with a server of its own"
slot="$out/slots/0.harness"
# slot_run NAME PREFIX [VAR=VALUE...]: a window in PREFIX, on slot 0 as ctest hands it out
slot_run() {
  local name=$1 p=$2; shift 2
  env "$@" VELMORA_DISPLAY_SLOTS="$out/slots" CTEST_RESOURCE_GROUP_0_DISPLAY="id:0,slots:1" VELMORA_WINEPREFIX="$p" \
    timeout 500 "$wine_run" "$program" --window > "$out/$name.out" 2>&1 || { fail "$name: the program ended with $?"; cat "$out/$name.out"; }
}
first="$out/slot-first/prefix" next="$out/slot-next/prefix"
slot_run slot-first "$first"
slot_run slot-next "$next"
cmp -s "$first.harness/server-display" "$slot/xvfb.pid" && cmp -s "$next.harness/server-display" "$slot/xvfb.pid" ||
  fail "the programs of a slot did not share its display"
within $ending_bound ended "$first.harness/wineserver.pid" || fail "the server of the slot's program before still runs"
still_running "$next.harness/wineserver.pid" || fail "the slot's program has no server of its own"
old=$(cut -d' ' -f1 "$slot/xvfb.pid")
slot_run slot-small "$next" VELMORA_SCREEN=640x480
[ "$(cut -d' ' -f1 "$slot/xvfb.pid")" != "$old" ] || fail "a program that wants another screen size kept the slot's display"
cmp -s "$next.harness/server-display" "$slot/xvfb.pid" || fail "the server stayed on the display that was replaced"
"$(dirname "$wine_run")/wine-stop" "$next" >/dev/null 2>&1
"$(dirname "$wine_run")/wine-stop" "${slot%.harness}" >/dev/null 2>&1

echo "A display its last client leaves keeps what it holds"
# A display of its own (no slot), which a program that makes no window leaves without clients: a mark set on its root
# window by a client that then leaves must still be there.
own="$out/own-display/prefix"
env -u VELMORA_DISPLAY_SLOTS -u CTEST_RESOURCE_GROUP_0_DISPLAY VELMORA_WINEPREFIX="$own" \
  timeout 500 "$wine_run" "$program" --print "no window" > "$out/own-display.out" 2>&1 ||
  { fail "own-display: the program ended with $?"; cat "$out/own-display.out"; }
mark="$(dirname "${BASH_SOURCE[0]}")/x-root-mark.py" kept=
own_display=$(cat "$own.harness/display")
python3 "$mark" set "$own_display" && kept=$(python3 "$mark" get "$own_display" 2>&1)
[ "${kept:-}" = kept ] || fail "the display $own_display started anew when its last client left (a mark on its root" \
  "window: ${kept:-not set}): a program whose desktop process opened it meanwhile would have no window"
"$(dirname "$wine_run")/wine-stop" "$own" >/dev/null 2>&1

echo "A pid file: its process runs; not once it ended unreaped, nor another start time"
# A child that ends when told and that its parent never reaps: a zombie, as the
# harness's servers are after they end until init gets to them.
coproc keeper { python3 -c '
import os, subprocess, sys
child = subprocess.Popen(["cat"], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL)
print(child.pid, flush=True)
sys.stdin.readline(); child.stdin.close()
os.waitid(os.P_PID, child.pid, os.WEXITED | os.WNOWAIT)
print("ended", flush=True)
sys.stdin.readline()'; }
read -r child <&"${keeper[0]}"
remember "$child" "$out/child.pid"
still_running "$out/child.pid" || fail "a running process counted as ended"
read -r pid start < "$out/child.pid"
echo "$pid $((start + 1))" > "$out/other.pid"
still_running "$out/other.pid" && fail "a process with another start time counted as the one in the pid file"
echo >&"${keeper[1]}"; read -r _ <&"${keeper[0]}"
within $ending_bound ended "$out/child.pid" || fail "a process that ended unreaped (a zombie) counted as running"
echo >&"${keeper[1]}"; wait "$keeper_PID"

echo "A GoogleTest run that ends with 0 before its summary fails; one with its summary passes"
"$wine_run" "$program" --gtest_color=no --print "[ RUN      ] Cut.Short" > "$out/no-summary.out" 2>&1 \
  && fail "a GoogleTest run without its summary passed"
grep -q "died partway" "$out/no-summary.out" || fail "no word on the GoogleTest run that died partway"
"$wine_run" "$program" --gtest_color=no --print "[==========] 1 test from 1 test suite ran. (0 ms total)" \
  > "$out/summary.out" 2>&1 || fail "a GoogleTest run with its summary failed"
"$wine_run" "$program" --print "no GoogleTest here" > "$out/plain.out" 2>&1 || fail "a plain program's run failed"

echo "A GoogleTest program Wine could not start is started once more, and only once"
# A wine ahead of the real one on the PATH fails the program's next starts as Wine does when a new process finds the
# shared data's address taken: status 1, nothing printed (or, for a program that failed by itself, what it says).
mkdir -p "$out/bin"
real_wine=$(command -v wine)
cat > "$out/bin/wine" <<EOF
#!/usr/bin/env bash
case "\$*" in
  *HarnessWindow.exe*) if read -r left says < "$out/failed-starts" && [ "\$left" -gt 0 ]; then
      echo \$((left - 1)) > "$out/failed-starts"; [ -z "\$says" ] || echo "\$says"; exit 1; fi ;;
esac
exec "$real_wine" "\$@"
EOF
chmod +x "$out/bin/wine"
summary="[==========] 1 test from 1 test suite ran. (0 ms total)"
echo 1 > "$out/failed-starts"
PATH="$out/bin:$PATH" "$wine_run" "$program" --gtest_color=no --print "$summary" > "$out/start-failed.out" 2>&1 \
  || { fail "a GoogleTest program Wine could not start once failed its run"; cat "$out/start-failed.out"; }
grep -q "started once more" "$out/start-failed.out" || fail "no word on the program started once more"
echo 2 > "$out/failed-starts"
PATH="$out/bin:$PATH" "$wine_run" "$program" --gtest_color=no --print "$summary" > "$out/start-failed-twice.out" 2>&1 \
  && fail "a GoogleTest program Wine could not start twice passed"
echo "1 [ RUN      ] Failed.ByItself" > "$out/failed-starts"
PATH="$out/bin:$PATH" "$wine_run" "$program" --gtest_color=no --print "$summary" > "$out/refused.out" 2>&1 \
  && fail "a GoogleTest program that failed by itself passed"
grep -q "started once more" "$out/refused.out" && fail "a program that printed before it failed was started again"

echo "The tests' programs run with Wine's Direct3D command-stream thread as asked (off unless told)"
# With it, Wine lets go of a released texture's hold on its device later, from that thread, and a device test's
# count of what is left would depend on the timing.
"$wine_run" reg query 'HKCU\Software\Wine\Direct3D' /v csmt 2>&1 | tr -d '\r' > "$out/csmt.out"
grep -Eq "csmt[[:space:]]+REG_DWORD[[:space:]]+0x${VELMORA_DIRECT3D_THREAD:-0}\$" "$out/csmt.out" \
  || { fail "Wine's Direct3D command-stream thread is not as asked (${VELMORA_DIRECT3D_THREAD:-0})"; cat "$out/csmt.out"; }

echo "A test prefix has Wine's crash dialog off, its windows unmanaged, and boots only the services tests can meet"
# A crash waiting behind winedbg's dialog would hold its test until the time limit; a managed window waits 2 s on its
# way out. Every server of a run boots: the event log and plug-and-play stay down, the drivers share one process.
for setting in 'HKCU\Software\Wine\WineDbg|ShowCrashDialog|REG_DWORD|0x0' 'HKCU\Software\Wine\X11 Driver|Managed|REG_SZ|N'; do
  IFS='|' read -r key name type value <<< "$setting"
  "$wine_run" reg query "$key" /v "$name" 2>&1 | tr -d '\r' > "$out/setting.out"
  grep -Eq "$name[[:space:]]+$type[[:space:]]+$value\$" "$out/setting.out" ||
    { fail "$key's $name is not $type $value"; cat "$out/setting.out"; }
done
# prefix_processes NAME: how many processes of this prefix run the Windows program NAME.
prefix_processes() {
  local f p count=0
  for f in $(grep -lais "$1" /proc/[0-9]*/cmdline); do
    p=${f%/cmdline}
    grep -qsxzF "WINEPREFIX=$prefix" "$p/environ" && count=$((count + 1))
  done
  echo $count
}
[ "$(prefix_processes 'services\.exe')" -eq 1 ] || fail "the prefix's server runs no services (or several)"
[ "$(prefix_processes 'winedevice\.exe')" -eq 1 ] || fail "the prefix's drivers run in $(prefix_processes 'winedevice\.exe') processes, not one"
for unwanted in plugplay svchost; do
  [ "$(prefix_processes "$unwanted\.exe")" -eq 0 ] || fail "the prefix's boot started $unwanted.exe"
done

echo "A stalled FUSE view a killed test left behind ends with the run's wine-stop --all"
# Served and stalled as the tests' share that drops off does (tools/bench/slow-storage.py), its mount named through
# a link as Wine names it; then left, as a test killed mid-stall leaves it.
views="$out/views" share="$out/views/prefix/drive_c/Share"
mkdir -p "$views/store" "$share"
ln -s drive_c "$views/prefix/c"
head -c 200000 /dev/zero > "$views/store/song.ogg"
/usr/bin/python3 "$(dirname "$wine_run")/../tools/bench/slow-storage.py" --stall-on "$views/sign" "$views/store" \
  "$views/prefix/c/Share" </dev/null >"$out/views.log" 2>&1 &
if within 30 test -f "$share/song.ogg"; then
  : > "$views/sign"
  { cat "$share/song.ogg" > /dev/null 2>&1; : > "$out/read-returned"; } &
  if within 30 test -f "$views/sign.held"; then
    "$(dirname "$wine_run")/wine-stop" --all "$views"
    within 10 test -f "$out/read-returned" || fail "the read the stalled view held still waits after wine-stop --all"
    within 10 bash -c "! grep -qF ' $(realpath "$share") ' /proc/mounts" || fail "the stalled view is still mounted"
  else
    fail "no read of the view waited"
  fi
else
  fail "the FUSE view never showed (fuse3 and python3-fusepy: scripts/bootstrap)"; cat "$out/views.log"
fi
rm -f "$views/sign"; fusermount -uz "$share" 2>/dev/null

[ $failures -eq 0 ] && echo "harness: all passed"
exit $failures
