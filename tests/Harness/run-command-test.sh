#!/usr/bin/env bash
# The README's first command as a new user runs it: scripts/run headless, with a
# Wine prefix whose folder and parent do not exist yet (a fresh clone has no
# build/wine). It must end cleanly, show the woodland (a frame that is more than
# one flat colour and more than the loading screen's two thousand) and record sound.
#   run-command-test.sh SCRIPTS_RUN BUILD_DIR [SECONDS]
set -uo pipefail
run=$1 build=$2 seconds=${3:-90}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
python=$(python3 -c 'import sys; print(sys.executable)') || { echo "FAILED: no python3"; exit 1; }

rm -rf "$build/frames" # no frames of an earlier run judged
VELMORA_HEADLESS=1 VELMORA_RUN_SECONDS=$seconds VELMORA_BUILD_DIR="$build" \
  VELMORA_RUN_PREFIX="$work/not/yet/run-prefix" VELMORA_JOBS=2 \
  "$run" > "$work/out" 2>&1
status=$?
echo "--- scripts/run said:"; grep -v '^\[' "$work/out" | tail -n 15; echo "---"
[ $status -eq 0 ] || fail "scripts/run ended with status $status"
grep -q "aborting" "$work/out" && fail "scripts/run showed Wine's 'aborting' line to the user"
grep -q "^Stopped the player after $seconds s." "$work/out" || fail "the player did not run for the $seconds s"

frames="$build/frames"
last=$(ls "$frames"/frame*.png 2>/dev/null | tail -n 1)
if [ -z "$last" ]; then
  fail "no frame was captured"
else
  # The woodland: many colours over the whole screen with real spread. A flat
  # colour has one; the loading screen a few hundred at most on its dark ground.
  read -r colours spread <<< "$(convert "$last" -format '%k %[fx:int(standard_deviation*255)]' info:)"
  echo "last frame $(basename "$last"): $colours colours, spread $spread levels"
  [ "${colours:-0}" -ge 5000 ] || fail "the last frame has $colours colours: not the woodland"
  [ "${spread:-0}" -ge 30 ] || fail "the last frame's colours spread $spread levels: nearly flat"
fi

# sound.wav holds sound: its loudness over the run well above silence.
if [ ! -s "$frames/sound.wav" ]; then
  fail "no sound.wav was recorded"
else
  level=$("$python" - "$frames/sound.wav" <<'PY'
import math, struct, sys
data = open(sys.argv[1], 'rb').read()
pos, fmt, body = 12, None, b''
while pos + 8 <= len(data):
    name, length = data[pos:pos + 4], struct.unpack('<I', data[pos + 4:pos + 8])[0]
    if name == b'fmt ':
        fmt = struct.unpack('<HHIIHH', data[pos + 8:pos + 24])
    if name == b'data':
        body = data[pos + 8:pos + 8 + length]
        break
    pos += 8 + length + (length & 1)
tag, bits = fmt[0], fmt[5]
if tag == 3 and bits == 32:
    samples = struct.unpack('<%df' % (len(body) // 4), body[:len(body) // 4 * 4])
elif tag == 1 and bits == 16:
    samples = [v / 32768 for v in struct.unpack('<%dh' % (len(body) // 2), body[:len(body) // 2 * 2])]
elif tag == 1 and bits == 32:
    samples = [v / 2 ** 31 for v in struct.unpack('<%di' % (len(body) // 4), body[:len(body) // 4 * 4])]
else:
    print(-200); sys.exit()
rms = math.sqrt(sum(s * s for s in samples) / max(len(samples), 1))
print(int(20 * math.log10(rms)) if rms > 0 else -200)
PY
)
  echo "sound.wav: $level dBFS RMS"
  [ "$level" -ge -60 ] || fail "sound.wav is silent ($level dBFS RMS)"
fi

[ $failures -eq 0 ] && echo "run command: all checks passed"
exit $((failures > 0))
