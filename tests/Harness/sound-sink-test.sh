#!/usr/bin/env bash
# scripts/sound-sink on streams as ALSA's file plugin pipes them in (a WAV header
# whose sizes are never filled in): the file it leaves says the real length and
# format, and it takes no less time to write than the sound lasts.
#   sound-sink-test.sh SOUND_SINK
set -uo pipefail
sink=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
# The interpreter itself, not a version manager's shim, which costs seconds a start on a busy machine.
python=$(python3 -c 'import sys; print(sys.executable)') || { echo "FAILED: no python3"; exit 1; }

# stream KIND SECONDS: a 48 kHz stereo stream of 32-bit samples, its header tagged PCM with unknown sizes;
# KIND float (what Wine hands ALSA) or int.
stream() {
  "$python" - "$1" "$2" <<'PY'
import math, struct, sys
kind, seconds = sys.argv[1], float(sys.argv[2])
rate, channels = 48000, 2
fmt = struct.pack('<HHIIHH', 1, channels, rate, rate * channels * 4, channels * 4, 32)
head = b'RIFF' + struct.pack('<I', 0x7fffffff) + b'WAVE' + b'fmt ' + struct.pack('<I', 16) + fmt
head += b'data' + struct.pack('<I', 0x7fffffff)
frames = int(rate * seconds)
wave = [0.5 * math.sin(2 * math.pi * 440 * i / rate) for i in range(frames)]
code = '<f' if kind == 'float' else '<i'
scale = 1.0 if kind == 'float' else 2 ** 31 - 1
body = b''.join(struct.pack(code, type(scale)(v * scale)) * channels for v in wave)
sys.stdout.buffer.write(head + body)
PY
}

# header FILE: "tag channels rate bits data-bytes riff-size file-size" as the file says.
header() {
  "$python" - "$1" <<'PY'
import os, struct, sys
data = open(sys.argv[1], 'rb').read()
pos, fmt, size = 12, None, None
while pos + 8 <= len(data):
    name, length = data[pos:pos + 4], struct.unpack('<I', data[pos + 4:pos + 8])[0]
    if name == b'fmt ':
        fmt = struct.unpack('<HHIIHH', data[pos + 8:pos + 24])
    if name == b'data':
        size = length
        break
    pos += 8 + length + (length & 1)
tag, channels, rate, _, _, bits = fmt
print(tag, channels, rate, bits, size, struct.unpack('<I', data[4:8])[0], os.path.getsize(sys.argv[1]))
PY
}

# Float samples behind a PCM tag: the tag becomes float, the sizes are the real ones, and it took its time.
stream float 0.4 > "$work/float.in"
start=$(date +%s%N)
"$python" "$sink" "$work/float.wav" < "$work/float.in" || fail "the float stream was refused"
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
read -r tag channels rate bits size riff total <<< "$(header "$work/float.wav")"
[ "$tag $channels $rate $bits" = "3 2 48000 32" ] || fail "float stream: format '$tag $channels $rate $bits', not '3 2 48000 32'"
[ "$size" = 153600 ] || fail "float stream: data size $size, not 153600 (0.4 s)"
[ "$riff" = $((total - 8)) ] || fail "float stream: RIFF size $riff in a file of $total bytes"
[ "$elapsed_ms" -ge 300 ] || fail "float stream: 0.4 s of sound written in $elapsed_ms ms, faster than it plays"
ls "$work"/float.wav.part* >/dev/null 2>&1 && fail "float stream: the partial file was left behind"

# 32-bit integers stay integers.
stream int 0.1 | "$python" "$sink" "$work/int.wav" || fail "the integer stream was refused"
read -r tag channels rate bits size riff total <<< "$(header "$work/int.wav")"
[ "$tag $bits $size" = "1 32 38400" ] || fail "integer stream: tag, bits and size '$tag $bits $size', not '1 32 38400'"

# Two streams at once, as Wine opens the device a second time while the first plays: the shorter one, begun while the
# longer played and ended last, does not replace it; a stream begun after the kept one ended does. The longer stream's
# input stays open until the shorter one's sink has begun (its partial file is there), whatever the machine's load.
stream float 0.05 > "$work/short.in"
stream float 0.1 > "$work/later.in"
mkfifo "$work/long.pipe" "$work/short.pipe"
"$python" "$sink" "$work/two.wav" < "$work/long.pipe" & long=$!
exec 3> "$work/long.pipe"
stream float 0.4 >&3
"$python" "$sink" "$work/two.wav" < "$work/short.pipe" 3>&- & short=$!
exec 4> "$work/short.pipe"
cat "$work/short.in" >&4
until [ -e "$work/two.wav.part$short" ] || ! kill -0 "$short" 2>/dev/null; do sleep 0.05; done
exec 3>&-
wait "$long" || fail "the longer of two streams was refused"
exec 4>&-
wait "$short" || fail "the shorter of two streams was refused"
read -r tag channels rate bits size riff total <<< "$(header "$work/two.wav")"
[ "$size" = 153600 ] || fail "two streams: data size $size, not the longer stream's 153600"
ls "$work"/two.wav.part* >/dev/null 2>&1 && fail "two streams: a partial file was left behind"
"$python" "$sink" "$work/two.wav" < "$work/later.in" || fail "a later stream was refused"
read -r tag channels rate bits size riff total <<< "$(header "$work/two.wav")"
[ "$size" = 38400 ] || fail "a stream begun after the kept one ended: data size $size, not its 38400"

# Something that is no WAV leaves no file and says so.
if echo "not a wave" | "$python" "$sink" "$work/bad.wav" 2> "$work/bad.err"; then fail "a stream that is no WAV was taken"; fi
[ -e "$work/bad.wav" ] && fail "a stream that is no WAV left a file"
grep -q "not a WAV stream" "$work/bad.err" || fail "no message for a stream that is no WAV"

[ $failures -eq 0 ] && echo "sound-sink: all cases passed"
exit $((failures > 0))
