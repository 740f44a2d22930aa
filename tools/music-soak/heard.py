# Sums up the soak run's sound file: per 10 s, the RMS of its loudest second and its seconds of silence, and the
# longest silence of the run (a stalled playlist is a long silence).
import math, struct, sys

data = open(sys.argv[1], "rb").read()
# The file plugin writes a WAV header whose sizes stay 0 while it runs: read the format, take the rest as samples.
fmt = data.find(b"fmt ")
tag, channels, rate, _, align, bits = struct.unpack("<HHIIHH", data[fmt + 8:fmt + 24])
start = data.find(b"data") + 8
samples = data[start:]
frames = len(samples) // align
def frame_value(i):
    off = i * align
    if tag == 3 and bits == 32:
        return struct.unpack_from("<f", samples, off)[0] * 32767.0
    if bits == 32:
        return struct.unpack_from("<i", samples, off)[0] / 65536.0
    return struct.unpack_from("<h", samples, off)[0]
seconds = frames // rate
rms = []
for s in range(seconds):
    acc = 0.0
    step = 8
    n = 0
    for i in range(s * rate, (s + 1) * rate, step):
        v = frame_value(i)
        acc += v * v
        n += 1
    rms.append(math.sqrt(acc / n))
silent = [r < 100.0 for r in rms]
longest = run = 0
for q in silent:
    run = run + 1 if q else 0
    longest = max(longest, run)
for block in range(0, seconds, 10):
    part = rms[block:block + 10]
    print("%4d s: loudest %6.0f, silent seconds %d" % (block, max(part), sum(1 for r in part if r < 100.0)))
print("%d s of sound at %d Hz, %d channels, %d bits (tag %d); %d silent seconds, the longest silence %d s"
      % (seconds, rate, channels, bits, tag, sum(silent), longest))
