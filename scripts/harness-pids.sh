# Pid files of the test harness (sourced by wine-run and wine-stop).
# A pid file holds "PID STARTTIME". Pids wrap quickly on a busy machine (often
# within minutes at pid_max 32768): a bare pid from an earlier run may name
# someone else's process by now, which must be neither trusted nor killed.

# start_time PID: the process's start time, or nothing once it has ended. A
# zombie has ended too: its parent (often init, for the harness's detached
# servers) reaps it when it gets to it, seconds later on a busy machine. The
# shell's own read, no sed or cut: wine-stop polls this.
start_time() {
  local stat fields
  { read -r stat < "/proc/$1/stat"; } 2>/dev/null || return 0
  read -r -a fields <<< "${stat##*) }"
  if [ "${fields[0]}" != Z ]; then echo "${fields[19]}"; fi
}
remember() { echo "$1 $(start_time "$1")" > "$2"; }
still_running() { # still_running PIDFILE
  local pid start
  [ -f "$1" ] && read -r pid start < "$1" && [ -n "$start" ] && [ "$(start_time "$pid")" = "$start" ]
}
