#!/usr/bin/python3
"""Synthesises the player's sounds: the looping forest bed, the bird calls and
the music loop, written as 16-bit WAV files for oggenc (see README.md).

Everything that loops is built circularly (noise shaped in the frequency
domain, modulations with whole cycles per loop, reverb by circular
convolution), so the last sample runs into the first without a seam.
"""
import os
import sys
import wave

import numpy as np

SR = 44100


def write_wav(path, channels):
    data = np.stack(channels, axis=1) if isinstance(channels, (list, tuple)) else channels[:, None]
    pcm = np.clip(np.round(data * 32767.0), -32768, 32767).astype('<i2')
    with wave.open(path, 'wb') as out:
        out.setnchannels(pcm.shape[1])
        out.setsampwidth(2)
        out.setframerate(SR)
        out.writeframes(pcm.tobytes())


def shaped_noise(n, rng, gain):
    """White noise whose spectrum is multiplied by gain(frequencies); circular."""
    spectrum = np.fft.rfft(rng.standard_normal(n))
    freqs = np.fft.rfftfreq(n, 1.0 / SR)
    out = np.fft.irfft(spectrum * gain(freqs), n)
    return out / (np.std(out) + 1e-12)


def band(lo, hi, tilt_db_per_octave=0.0, ref=1000.0):
    def gain(f):
        f = np.maximum(f, 1.0)
        g = 1.0 / np.sqrt(1.0 + (lo / f) ** 4) / np.sqrt(1.0 + (f / hi) ** 4)
        return g * (f / ref) ** (tilt_db_per_octave / 6.02)
    return gain


def periodic_lfo(n, rng, cycles, depths):
    t = np.arange(n) / n
    out = np.zeros(n)
    for k, d in zip(cycles, depths):
        out += d * np.sin(2 * np.pi * k * t + rng.uniform(0, 2 * np.pi))
    return out


def reverb_ir(seconds, decay, rng, brightness=4000.0):
    n = int(seconds * SR)
    t = np.arange(n) / SR
    ir = shaped_noise(n, rng, band(80.0, brightness)) * np.exp(-6.9 * t / decay)
    ir[: int(0.012 * SR)] *= np.linspace(0.0, 1.0, int(0.012 * SR))
    return ir / np.sqrt(np.sum(ir ** 2))


def circular_convolve(x, ir):
    n = len(x)
    h = np.zeros(n)
    m = min(n, len(ir))
    h[:m] = ir[:m]
    return np.fft.irfft(np.fft.rfft(x) * np.fft.rfft(h), n)


def linear_convolve(x, ir):
    n = len(x) + len(ir) - 1
    size = 1 << (n - 1).bit_length()
    return np.fft.irfft(np.fft.rfft(x, size) * np.fft.rfft(ir, size), size)[:n]


def normalise(channels, peak):
    top = max(np.max(np.abs(c)) for c in channels)
    return [c * (peak / top) for c in channels]


def limit(channels, ceiling, loop=False):
    """Holds the peaks at a level with a gentle limiter: a gain per 5 ms block, taken down only where a block would pass
    it, smoothed over its neighbours so the gain never jumps."""
    block = 220
    n = len(channels[0])
    blocks = -(-n // block)
    peak = np.zeros(blocks)
    for c in channels:
        padded = np.concatenate([np.abs(c), np.zeros(blocks * block - n)])
        peak = np.maximum(peak, padded.reshape(blocks, block).max(axis=1))
    need = np.minimum(1.0, ceiling / np.maximum(peak, 1e-9))
    # Each block's gain is the lowest of its neighbours' needs (attack ahead of a peak), then averaged (release).
    for _ in range(3):
        shifted = [np.roll(need, k) if loop else np.concatenate([need[k:], need[-1:].repeat(k)]) if k > 0
                   else np.concatenate([need[:1].repeat(-k), need[:k]]) for k in (-2, -1, 1, 2)]
        need = np.minimum.reduce([need] + shifted)
    kernel = np.ones(5) / 5
    smooth = np.convolve(np.concatenate([need[-2:], need, need[:2]]) if loop else
                         np.concatenate([need[:1].repeat(2), need, need[-1:].repeat(2)]), kernel, 'valid')
    smooth = np.minimum(smooth, need)
    centres = (np.arange(blocks) + 0.5) * block
    envelope = np.interp(np.arange(n), centres, smooth)
    return [c * envelope for c in channels]


def soft_knee(x, ceiling, knee=0.7):
    """Unchanged up to knee x ceiling, then bent smoothly toward the ceiling, which it never reaches."""
    start = knee * ceiling
    room = ceiling - start
    over = np.maximum(np.abs(x) - start, 0.0)
    return np.where(over > 0, np.sign(x) * (start + room * np.tanh(over / room)), x)


def rms_dbfs(channels):
    return 20 * np.log10(np.sqrt(np.mean(np.concatenate(channels) ** 2)) + 1e-12)


def master(channels, rms_db, ceiling_db, drive_db, loop=False):
    """Brings the sound to a loudness (RMS over all channels, dBFS) with its peaks under a ceiling (dBFS), louder
    rather than clipped: the limiter holds each block's peaks at drive_db over the ceiling and the soft knee rounds
    that last part off, so drive_db is how much of the waveform's own peaks is bent (a little for the calls, whose
    knocks must stay crisp; more for the bed, whose noise hides it). The gain is searched so that the sound has the RMS
    asked for after both. The player plays the bed at "Sounds.Ambient.MaxVolume" of the sounds' volume (48 %, about
    -16 dB at the default settings) and the calls at that volume less their distance: docs/sound.md."""
    ceiling = 10 ** (ceiling_db / 20)
    held = ceiling * 10 ** (drive_db / 20)

    def chain(gain_db):
        limited = limit([c * 10 ** (gain_db / 20) for c in channels], held, loop)
        return [soft_knee(c, ceiling) for c in limited]

    low = rms_db - rms_dbfs(channels)
    high = low + 30.0
    for _ in range(16):
        middle = 0.5 * (low + high)
        if rms_dbfs(chain(middle)) < rms_db:
            low = middle
        else:
            high = middle
    out = chain(high)
    reached = rms_dbfs(out)
    if reached < rms_db - 0.2:
        raise ValueError('%.1f dBFS RMS is out of reach under %.1f dBFS with %.1f dB of drive (%.1f at most)'
                         % (rms_db, ceiling_db, drive_db, reached))
    return out


def fade_out(x, seconds):
    m = int(seconds * SR)
    x[-m:] *= np.cos(np.linspace(0, np.pi / 2, m)) ** 2
    return x


# ---------------------------------------------------------------------------
# Ambient forest bed: wind in the canopy, rustling leaves, far birds.

def chirp_phrase(rng, base, notes):
    parts = []
    for _ in range(notes):
        d = rng.uniform(0.05, 0.11)
        t = np.arange(int(d * SR)) / SR
        f0 = base * rng.uniform(0.92, 1.1)
        f1 = f0 * rng.uniform(1.15, 1.45) if rng.random() < 0.6 else f0 * rng.uniform(0.75, 0.9)
        freq = f0 + (f1 - f0) * (t / d) ** 0.7
        phase = 2 * np.pi * np.cumsum(freq) / SR
        env = np.sin(np.pi * t / d) ** 1.5
        parts.append(env * (np.sin(phase) + 0.08 * np.sin(2 * phase)))
        parts.append(np.zeros(int(rng.uniform(0.04, 0.12) * SR)))
    return np.concatenate(parts)


def ambient(seconds=163.6, seed=11):
    rng = np.random.default_rng(seed)
    n = int(seconds * SR)
    gust = 0.62 + periodic_lfo(n, rng, (1, 2, 3, 5), (0.20, 0.12, 0.07, 0.04))
    flutter = 1.0 + periodic_lfo(n, rng, (17, 29, 41, 53), (0.10, 0.08, 0.06, 0.05))
    common_wind = shaped_noise(n, rng, band(150.0, 3500.0, -3.0))
    common_rumble = shaped_noise(n, rng, band(35.0, 220.0, -3.0))
    out = []
    for side in range(2):
        wind = 0.7 * common_wind + 0.71 * shaped_noise(n, rng, band(150.0, 3500.0, -3.0))
        leaves = shaped_noise(n, rng, band(1800.0, 7000.0, -6.0))
        leaf_lfo = 0.55 + periodic_lfo(n, rng, (7, 13, 19), (0.25, 0.15, 0.08))
        rumble = 0.8 * common_rumble + 0.6 * shaped_noise(n, rng, band(35.0, 220.0, -3.0))
        out.append(0.30 * wind * gust * flutter + 0.06 * leaves * leaf_lfo * gust + 0.10 * rumble * gust)
    # Far birds, quiet and reverberant, never two at once.
    birds = [np.zeros(n), np.zeros(n)]
    t = 1.2
    while t < seconds - 2.5:
        phrase = chirp_phrase(rng, rng.choice([2900.0, 3600.0, 4300.0]), int(rng.integers(3, 7)))
        start = int(t * SR)
        pan = rng.uniform(0.15, 0.85)
        level = rng.uniform(0.16, 0.26)
        for side, weight in enumerate((np.sqrt(1 - pan), np.sqrt(pan))):
            end = min(n, start + len(phrase))
            birds[side][start:end] += level * weight * phrase[: end - start]
        t += len(phrase) / SR + rng.uniform(1.8, 4.2)
    for side in range(2):
        wet = circular_convolve(birds[side], reverb_ir(2.5, 1.6, rng, 6000.0))
        out[side] += 0.45 * birds[side] + 0.9 * wet
    # Wind is noise: its waveform takes a deep soft knee without sounding bent, which makes it loud enough to carry
    # through the bed's -16 dB.
    return master(out, -9.5, -3.5, 6.0, loop=True)


# ---------------------------------------------------------------------------
# Bird calls (mono, for 3D placement).

def knock(rng, freqs, level):
    d = 0.09
    t = np.arange(int(d * SR)) / SR
    x = np.zeros_like(t)
    for i, f in enumerate(freqs):
        f *= rng.uniform(0.97, 1.03)
        x += (1.0 / (i + 1)) * np.sin(2 * np.pi * f * t) * np.exp(-t / rng.uniform(0.010, 0.022))
    click = shaped_noise(len(t), rng, band(900.0, 6000.0)) * np.exp(-t / 0.0025)
    attack = np.minimum(1.0, t / 0.0008)
    return level * attack * (x + 0.5 * click)


def woodpecker_roll(rng, count, first, last, freqs):
    out = np.zeros(int(3.0 * SR))
    t = 0.05
    for i in range(count):
        k = knock(rng, freqs, (1.0 - 0.45 * i / count) * rng.uniform(0.85, 1.0))
        s = int(t * SR)
        out[s:s + len(k)] += k
        t += first + (last - first) * i / max(1, count - 1)
    return out[: int((t + 0.15) * SR)]


def woodpecker_pecks(rng, times, freqs):
    out = np.zeros(int((times[-1] + 0.3) * SR))
    for t in times:
        k = knock(rng, freqs, rng.uniform(0.7, 1.0))
        s = int(t * SR)
        out[s:s + len(k)] += k
    return out


def cuckoo(rng):
    def note(f0, f1, d):
        t = np.arange(int(d * SR)) / SR
        freq = f0 + (f1 - f0) * t / d
        phase = 2 * np.pi * np.cumsum(freq) / SR
        env = np.minimum(1.0, t / 0.03) * np.exp(-t / (0.7 * d)) * np.minimum(1.0, (d - t) / 0.05)
        return env * (np.sin(phase) + 0.10 * np.sin(2 * phase) + 0.03 * np.sin(3 * phase))
    parts = [np.zeros(int(0.03 * SR)), note(700.0, 672.0, 0.20), np.zeros(int(0.13 * SR)),
             0.85 * note(575.0, 548.0, 0.34)]
    return np.concatenate(parts)


def with_forest(rng, dry, wet_level, length=1.4, decay=1.0):
    wet = linear_convolve(dry, reverb_ir(length, decay, rng, 5000.0))
    out = wet * wet_level
    out[: len(dry)] += dry
    return fade_out(out, 0.25)


# ---------------------------------------------------------------------------
# Music: a slow, warm pad progression with a quiet bell melody, 48 s loop.

def midi(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def music(seed=5):
    rng = np.random.default_rng(seed)
    chords = [[50, 57, 61, 64, 66], [47, 54, 57, 62, 64], [43, 55, 59, 62, 66], [45, 52, 57, 61, 64],
              [42, 54, 57, 61, 64], [43, 55, 59, 62, 66], [40, 55, 59, 62, 66], [45, 52, 57, 59, 62]]
    span = 6.0
    n = int(len(chords) * span * SR)
    left, right = np.zeros(n), np.zeros(n)
    overlap = 2.5
    for ci, chord in enumerate(chords):
        start = ci * span - overlap / 2
        length = span + overlap
        m = int(length * SR)
        t = np.arange(m) / SR
        window = np.minimum(1.0, np.minimum(t / overlap, (length - t) / overlap))
        window = np.sin(0.5 * np.pi * window) ** 2
        idx = (int(start * SR) + np.arange(m)) % n
        for ni, note in enumerate(chord):
            f = midi(note)
            voice = np.zeros(m)
            bass = ni == 0
            for partial in range(1, 4 if bass else 7):
                amp = 1.0 / partial ** (2.2 if bass else 1.7)
                for cents in ((0.0,) if bass else (-4.0, 4.0)):
                    fp = f * partial * 2.0 ** (cents / 1200.0)
                    if fp > 5000.0:
                        continue
                    voice += amp * np.sin(2 * np.pi * fp * t + rng.uniform(0, 2 * np.pi))
            swell = 1.0 + 0.15 * np.sin(2 * np.pi * t / length + ni)
            level = 0.55 if bass else 0.22
            pan = 0.5 if bass else 0.2 + 0.6 * (ni % 2) + rng.uniform(-0.1, 0.1)
            voice *= level * window * swell
            np.add.at(left, idx, voice * np.sqrt(1 - pan))
            np.add.at(right, idx, voice * np.sqrt(pan))
    # The bells: sparse chord tones two octaves up, soft and decaying.
    step = 0.75
    for i in range(int(n / SR / step)):
        if rng.random() < 0.45:
            continue
        chord = chords[int(i * step / span) % len(chords)]
        f = midi(rng.choice(chord[1:]) + 12)
        d = 2.4
        t = np.arange(int(d * SR)) / SR
        env = np.minimum(1.0, t / 0.004) * np.exp(-t / 0.55)
        bell = env * (np.sin(2 * np.pi * f * t) + 0.25 * np.sin(2 * np.pi * 2.76 * f * t) * np.exp(-t / 0.2)
                      + 0.08 * np.sin(2 * np.pi * 5.4 * f * t) * np.exp(-t / 0.08))
        idx = (int(i * step * SR) + np.arange(len(t))) % n
        pan = rng.uniform(0.25, 0.75)
        level = rng.uniform(0.08, 0.13)
        np.add.at(left, idx, level * bell * np.sqrt(1 - pan))
        np.add.at(right, idx, level * bell * np.sqrt(pan))
    soften = band(30.0, 4200.0)
    out = []
    for side, x in enumerate((left, right)):
        x = np.fft.irfft(np.fft.rfft(x) * soften(np.fft.rfftfreq(n, 1.0 / SR)), n)
        wet = circular_convolve(x, reverb_ir(4.0, 3.2, np.random.default_rng(seed + 10 + side), 3500.0))
        out.append(0.75 * x + 0.45 * wet)
    return normalise(out, 0.7)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    rng = np.random.default_rng(3)
    write_wav(os.path.join(folder, 'ambient01.wav'), ambient())
    roll = woodpecker_roll(rng, 18, 0.052, 0.066, (1150.0, 1800.0, 2700.0))
    # The calls stand out of the bed by 8 to 15 dB at the listener: louder than it in the file, their knocks held
    # with little drive so they stay crisp, their peaks under the same ceiling.
    write_wav(os.path.join(folder, 'woodpecker01.wav'), master([with_forest(rng, roll, 0.30)], -12.5, -2.0, 6.0)[0])
    pecks = woodpecker_pecks(rng, (0.05, 0.33, 0.52, 0.83, 1.02, 1.36, 1.55), (880.0, 1450.0, 2150.0))
    write_wav(os.path.join(folder, 'woodpecker02.wav'), master([with_forest(rng, pecks, 0.30)], -14.5, -2.0, 6.0)[0])
    write_wav(os.path.join(folder, 'cuckoo01.wav'),
              master([with_forest(rng, cuckoo(rng), 0.35, 1.8, 1.3)], -9.0, -2.0, 3.5)[0])
    write_wav(os.path.join(folder, 'ambrel2_f_ogg.wav'), music())


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'out')
