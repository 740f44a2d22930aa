#!/usr/bin/env bash
# scripts/bench-hostile-files --judge on folders of made-up shape runs: a run
# within its bounds whose log names the hostile file (or that wrote none) is met;
# one whose log never names it, or that left no figures, is "not measured"; a bad exit, a log
# without its clean end or a run over a bound is "NOT met"; the status is 0
# only when every shape was met.
#   bench-hostile-files-test.sh BENCH_HOSTILE_FILES
set -uo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# make_shape FOLDER SHAPE: what a met run leaves: 40 s, 900 MB at peak, status 0, a log that names the file and ends.
make_shape() {
  local dir=$1/$2
  mkdir -p "$dir"
  echo "40.12 30.50 2.25 921600" > "$dir/time.txt"
  echo 0 > "$dir/status.txt"
  echo Bomb.png > "$dir/names.txt"
  printf '%s\r\n' "Loading scene" 'Image units.textures\Bomb.png refused: it decodes to 64 MB' "FinalCleanup" > "$dir/Velmora.log"
}

while IFS='|' read -r name change expected; do
  folder="$work/${name// /-}"
  make_shape "$folder" shape
  dir="$folder/shape"
  eval "$change"
  "$script" --judge "$folder" > "$folder.out" 2>&1
  status=$?
  grep -q "^shape .*  $expected" "$folder.out" || { fail "$name: not '$expected'"; cat "$folder.out"; }
  if [ "$expected" = met ]; then [ $status -eq 0 ] || fail "$name: status $status"
  else [ $status -ne 0 ] || fail "$name: status 0"; fi
done <<'EOF_CASES'
within its bounds and read|:|met
the file never named in the log|sed -i '/Bomb.png/d' "$dir/Velmora.log"|not measured: no log line names Bomb.png
a shape that writes nothing, as the honest start|: > "$dir/names.txt"; sed -i '/Bomb.png/d' "$dir/Velmora.log"|met
no record of what the shape wrote|rm "$dir/names.txt"; sed -i '/Bomb.png/d' "$dir/Velmora.log"|not measured: no log line names
no figures from the run|rm "$dir/time.txt"|not measured: the run left no figures
no exit status|rm "$dir/status.txt"|not measured: the run left no figures
a bad exit|echo 3 > "$dir/status.txt"|NOT met: exit status 3
no clean end in the log|sed -i '/FinalCleanup/d' "$dir/Velmora.log"|NOT met: the log has no clean end
over 2.5 GB|echo "40.12 30.50 2.25 2700000" > "$dir/time.txt"|NOT met: over 2.5 GB
over 150 s|echo "151.0 30.50 2.25 921600" > "$dir/time.txt"|NOT met: over 150 s
EOF_CASES

# A dialog shape (the module's playlist dialog on the saved entries): the click's answer against 1 s, "not measured"
# without an answer or with other than the saved entries shown.
make_dialog() {
  mkdir -p "$1/$2"
  printf 'answered_ms 206\r\nitems 10000\r\n' > "$1/$2/dialog.txt"
  echo 10000 > "$1/$2/entries.txt"
  echo 0 > "$1/$2/status.txt"
}
while IFS='|' read -r name change expected; do
  folder="$work/dialog-${name// /-}"
  make_dialog "$folder" shape
  dir="$folder/shape"
  eval "$change"
  "$script" --judge "$folder" > "$folder.out" 2>&1
  status=$?
  grep -q "^shape .*  $expected" "$folder.out" || { fail "dialog, $name: not '$expected'"; cat "$folder.out"; }
  if [ "$expected" = met ]; then [ $status -eq 0 ] || fail "dialog, $name: status $status"
  else [ $status -ne 0 ] || fail "dialog, $name: status 0"; fi
done <<'EOF_CASES'
answered within 1 s|:|met
answered late|printf 'answered_ms 6220\r\nitems 10000\r\n' > "$dir/dialog.txt"|NOT met: answered 6220 ms after the click, over 1 s
never answered|: > "$dir/dialog.txt"|not measured: the dialog did not answer
the saved entries not shown|printf 'answered_ms 60\r\nitems 0\r\n' > "$dir/dialog.txt"|not measured: the dialog showed 0 entries, not the saved 10000
EOF_CASES

# Every shape judged: one not measured among met ones makes the status non-zero.
make_shape "$work/several" first; make_shape "$work/several" second
"$script" --judge "$work/several" > "$work/several.out" 2>&1 || fail "two met shapes: status non-zero"
sed -i '/Bomb.png/d' "$work/several/second/Velmora.log"
"$script" --judge "$work/several" > "$work/several.out" 2>&1 && { fail "a shape not read among met ones: status 0"; cat "$work/several.out"; }

# The shapes run once each: a name listed twice would run its shape twice and judge only the second run.
names=$("$script" --list | cut -f1) || fail "the shapes' list: status non-zero"
[ -n "$names" ] || fail "the shapes' list is empty"
twice=$(sort <<< "$names" | uniq -d)
[ -z "$twice" ] || fail "shapes listed twice: $twice"

[ $failures -eq 0 ] && echo "bench-hostile-files: all cases passed"
exit $((failures > 0))
