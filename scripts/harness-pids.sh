# Pid files and short waits of the test harness (sourced by wine-run and wine-stop).
# A pid file holds "PID STARTTIME". Pids wrap quickly on a busy machine (often
# within minutes at pid_max 32768): a bare pid from an earlier run may name
# someone else's process by now, which must be neither trusted nor killed.

# start_time PID: the process's start time, or nothing once it has ended. A
# zombie has ended too: its parent (often init, for the harness's detached
# servers) reaps it when it gets to it, seconds later on a busy machine. The
# shell's own read, no sed or cut: wine-stop polls this.
start_time() {
  local started
  start_time_of started "$1"
  if [ -n "$started" ]; then echo "$started"; fi
}
# start_time_of NAME PID: NAME is start_time's answer, without the fork of a $(...) (the harness asks often).
start_time_of() {
  local stat fields
  printf -v "$1" '%s' ''
  { read -r stat < "/proc/$2/stat"; } 2>/dev/null || return 0
  read -r -a fields <<< "${stat##*) }"
  if [ "${fields[0]}" != Z ]; then printf -v "$1" '%s' "${fields[19]}"; fi
}
remember() { local started; start_time_of started "$1"; echo "$1 $started" > "$2"; }
# runs PID START: the process PID that started at START still runs.
runs() { local now; start_time_of now "$1"; [ -n "$2" ] && [ "$now" = "$2" ]; }
still_running() { # still_running PIDFILE
  local pid start
  [ -f "$1" ] && read -r pid start < "$1" && runs "$pid" "$start"
}
# pause SECONDS: a short wait without a process of its own (a sleep is a fork and an exec each time, and the harness
# waits in steps of a tenth of a second or less): a read that times out on a pipe nobody writes to.
pause() {
  [ -n "${pause_fd:-}" ] || exec {pause_fd}<> <(:)
  read -r -t "$1" -u "$pause_fd" _ || true
}
