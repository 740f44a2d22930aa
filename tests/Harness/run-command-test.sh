#!/usr/bin/env bash
# The README's first command as a new user runs it: scripts/run headless, with a
# Wine prefix whose folder and parent do not exist yet (a fresh clone has no
# build/wine). It must show the woodland (a frame that is more than one flat
# colour and more than the loading screen's two thousand), keep showing it in every frame captured after that one,
# record sound and end cleanly when stopped: as soon as both show, within SECONDS at most (a bound for a hang, far past
# a slow machine's start: the checks of what the run showed must not race it). The sound
# is judged by its level, not only its presence: the default settings give
# -26 dBFS RMS from the first audible sample on (main's run of 2026-12-15 12:23:
# -26.0 over 11.4 s, its 2-s spans -25 to -26 after the first), and the test
# takes 6 dB either side, so a sound played 12 dB too quiet or too loud fails.
#   run-command-test.sh SCRIPTS_RUN BUILD_DIR [SECONDS]
set -uo pipefail
run=$1 build=$2 seconds=${3:-300}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
python=$(python3 -c 'import sys; print(sys.executable)') || { echo "FAILED: no python3"; exit 1; }

# level.py WAV [SECONDS | from-sound]: the loudness (dBFS RMS) of the file's samples, of its last SECONDS, or from its
# first audible sample on (the silence while the player loads left out). It reads the sink's file while it is still
# written too: no sizes in its header yet, and Wine's float samples still called integers.
cat > "$work/level.py" <<'PY'
import math, struct, sys
data = open(sys.argv[1], 'rb').read()
pos, fmt, body = 12, None, b''
while pos + 8 <= len(data):
    name, length = data[pos:pos + 4], struct.unpack('<I', data[pos + 4:pos + 8])[0]
    if name == b'fmt ':
        fmt = struct.unpack('<HHIIHH', data[pos + 8:pos + 24])
    if name == b'data':
        body = data[pos + 8:pos + 8 + length] if length else data[pos + 8:]
        break
    pos += 8 + length + (length & 1)
if fmt is None:
    print(-200); sys.exit()
tag, bits, byte_rate = fmt[0], fmt[5], fmt[3]
if len(sys.argv) > 2 and sys.argv[2] != 'from-sound':
    body = body[-int(float(sys.argv[2]) * byte_rate):]
def floats(raw):
    return struct.unpack('<%df' % (len(raw) // 4), raw[:len(raw) // 4 * 4])
if tag == 1 and bits == 32 and length == 0 and all(math.isfinite(v) and abs(v) <= 1.5 for v in floats(body)):
    tag = 3
if tag == 3 and bits == 32:
    samples = floats(body)
elif tag == 1 and bits == 16:
    samples = [v / 32768 for v in struct.unpack('<%dh' % (len(body) // 2), body[:len(body) // 2 * 2])]
elif tag == 1 and bits == 32:
    samples = [v / 2 ** 31 for v in struct.unpack('<%di' % (len(body) // 4), body[:len(body) // 4 * 4])]
else:
    print(-200); sys.exit()
if len(sys.argv) > 2 and sys.argv[2] == 'from-sound':
    samples = samples[next((i for i, s in enumerate(samples) if abs(s) > 0.001), len(samples)):]
rms = math.sqrt(sum(s * s for s in samples) / max(len(samples), 1))
print(int(20 * math.log10(rms)) if rms > 0 else -200)
PY
level() { "$python" "$work/level.py" "$@"; }
# The default settings' level, measured, and the span the test takes around it (dBFS RMS).
quietest=-32 loudest=-20
# A frame of the scene: thousands of colours (a flat frame has one, the loading screen 2,031) and a spread of its
# levels (their standard deviation, 0-255) that no nearly flat frame has. Measured on this scene's own frames
# (docs/testing.md): the woodland's viewpoints spread 27-58 levels, and the opening fade, the last loading frame blended
# out over the first scene frames, 19-41 (about 17 at its lowest, computed); the fade's first frames, still mostly the
# loading screen, have 3,049-5,322 colours and then only gain. Both bounds sit below every frame that can follow one
# taken for the scene.
scene_colours=5000 scene_spread=10
colours_of() { convert "$1" -format '%k %[fx:int(standard_deviation*255)]' info: 2>/dev/null; }
is_scene() {
  local colours spread
  read -r colours spread <<< "$(colours_of "$1")"
  [ "${colours:-0}" -ge $scene_colours ] && [ "${spread:-0}" -ge $scene_spread ]
}

# scripts/run builds first, in the build folder the other test programs run from: on a tree whose build identifier
# changed since that build (a new commit, or the first edit of a clean tree) it would link the player and pack Setup
# again under the programs running beside it, and an install from the half-written Setup failed. As on a fresh clone,
# the build must be the tree's; edits to a tree already changed leave the identifier as it is and are not seen here.
sources=$(cd "$(dirname "$run")/.." && pwd)
cmake -DSOURCE_DIR="$sources" -DOUTPUT="$work/BuildHash.rc" -P "$sources/cmake/WriteBuildHash.cmake"
identifier() { sed -n 's/.*"\(.*\)\\0".*/\1/p' "$1" 2>/dev/null; }
if ! cmp -s "$work/BuildHash.rc" "$build/generated/BuildHash/BuildHash.rc"; then
  echo "FAILED: the tree is not the one built (built $(identifier "$build/generated/BuildHash/BuildHash.rc"), now" \
    "$(identifier "$work/BuildHash.rc")): scripts/run would build again beside the other test programs; build, then" \
    "run the tests"
  exit 1
fi

frames="$build/frames"
rm -rf "$frames" # no frames of an earlier run judged
VELMORA_HEADLESS=1 VELMORA_RUN_SECONDS=$seconds VELMORA_BUILD_DIR="$build" \
  VELMORA_RUN_PREFIX="$work/not/yet/run-prefix" VELMORA_JOBS=2 \
  "$run" > "$work/out" 2>&1 &
runner=$!
# The run is stopped as soon as a captured frame shows the woodland and the sound card plays at its level; at the
# latest it ends at its own limit.
looked= woodland= stopped=
while kill -0 $runner 2>/dev/null; do
  sleep 1
  if [ -z "$woodland" ]; then
    done_frame=$(ls "$frames"/frame*.png 2>/dev/null | tail -n 2 | head -n -1) # the newest may be half written
    [ -n "$done_frame" ] && [ "$done_frame" != "$looked" ] || continue
    looked=$done_frame
    is_scene "$done_frame" && woodland=$done_frame || continue
  fi
  for part in "$frames"/sound.wav.part*; do
    playing=$(level "$part" 2 2>/dev/null) # the part is renamed when its stream ends
    if [ "${playing:--200}" -ge $quietest ]; then
      kill -TERM $runner 2>/dev/null
      stopped=1
      break 2
    fi
  done
done
wait $runner
status=$?
[ -n "$stopped" ] || echo "note: the run ended by itself (its limit: $seconds s) before the test saw" \
  "$([ -n "$woodland" ] && echo "the sound card play at its level" || echo "a frame of the woodland")"
echo "--- scripts/run said:"; grep -v '^\[' "$work/out" | tail -n 15; echo "---"
[ $status -eq 0 ] || fail "scripts/run ended with status $status"
grep -q "aborting" "$work/out" && fail "scripts/run showed Wine's 'aborting' line to the user"
grep -q "^Stopped the player after [0-9]* s\.$" "$work/out" || fail "the player ended before it was stopped"

# What the test saw: the frame it took for the woodland and every frame captured after it (all written now that the
# run has ended), each by the same bounds; never the newest frame alone.
captured=$(ls "$frames"/frame*.png 2>/dev/null | wc -l)
if [ -z "$woodland" ]; then
  fail "none of the $captured captured frames showed the woodland (at least $scene_colours colours and a spread of" \
    "$scene_spread levels)"
else
  taken=$(basename "$woodland")
  for frame in "$frames"/frame*.png; do
    name=$(basename "$frame")
    [[ ! $name < $taken ]] || continue
    read -r colours spread <<< "$(colours_of "$frame")"
    echo "$name: $colours colours, spread $spread levels$([ "$name" = "$taken" ] && echo " (taken for the woodland)")"
    [ "${colours:-0}" -ge $scene_colours ] ||
      fail "$name, captured once $taken showed the woodland, has ${colours:-no} colours (at least $scene_colours):" \
        "not the woodland"
    [ "${spread:-0}" -ge $scene_spread ] ||
      fail "$name, captured once $taken showed the woodland, spreads ${spread:-no} levels (at least $scene_spread):" \
        "nearly flat"
  done
fi

# sound.wav holds the woodland at its level: from the first audible sample on, within the span around -26 dBFS.
if [ ! -s "$frames/sound.wav" ]; then
  fail "no sound.wav was recorded"
else
  level=$(level "$frames/sound.wav" from-sound)
  echo "sound.wav: $level dBFS RMS from the first audible sample (the default settings give -26)"
  [ "$level" -ge $quietest ] || fail "sound.wav is too quiet ($level dBFS RMS, at least $quietest expected)"
  [ "$level" -le $loudest ] || fail "sound.wav is too loud ($level dBFS RMS, at most $loudest expected)"
fi

[ $failures -eq 0 ] && echo "run command: all checks passed"
exit $((failures > 0))
