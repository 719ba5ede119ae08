#!/usr/bin/env python3
"""Synthesises every sound clip of the game and encodes it as Ogg Vorbis.

Effects go to content/Resources/Sounds/ (mono, short), music and ambience loops to
content/Resources/Musics/ (stereo). Everything is made from sines and filtered noise with a fixed
random seed, so a rebuild gives the same sound. Only the Python 3 standard library is used to
render; `oggenc` (Debian package vorbis-tools) encodes.

    tools/sounds/make_sounds.py            # render and encode all clips
    tools/sounds/make_sounds.py --check    # decode the committed clips and print their levels

Loops are seamless: the music is a whole number of bars whose note tails wrap around into the
start, and the noise beds crossfade their end into their start, so the last sample leads into
the first without a step.
"""
import argparse
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

SR = 44100
ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SOUNDS = os.path.join(ROOT, "content", "Resources", "Sounds")
MUSICS = os.path.join(ROOT, "content", "Resources", "Musics")
QUALITY = 3
TAU = 2 * math.pi

# Peak levels in dBFS. Effects stay under -1 dBFS after encoding; music and ambience sit well
# below the effects so that effects read clearly over them.
PEAK_EFFECT = -3.0
PEAK_MUSIC = -9.0
PEAK_AMBIENCE = -6.0


def db(x):
    return 10 ** (x / 20)


def silence(seconds):
    return [0.0] * int(round(seconds * SR))


def add(dst, src, at=0, gain=1.0, wrap=False):
    """Mixes src into dst from sample `at`; with wrap, what runs past the end starts over."""
    n = len(dst)
    for i, v in enumerate(src):
        j = at + i
        if j >= n:
            if not wrap:
                break
            j %= n
        dst[j] += v * gain


def tone(freq, seconds, attack=0.005, decay=0.2, harmonics=(1.0, 0.25, 0.08), glide_to=None, vibrato=0.0):
    """A warm note: a few soft harmonics under an attack and an exponential decay."""
    n = int(seconds * SR)
    out = [0.0] * n
    phase = 0.0
    a = max(1, int(attack * SR))
    rel = max(1, int(0.01 * SR))
    for i in range(n):
        t = i / SR
        f = freq if glide_to is None else freq * (glide_to / freq) ** (i / n)
        if vibrato:
            f *= 1 + vibrato * math.sin(TAU * 5 * t)
        phase += TAU * f / SR
        env = (i / a if i < a else math.exp(-(t - attack) / decay)) * min(1.0, (n - i) / rel)
        s = 0.0
        for k, h in enumerate(harmonics, 1):
            s += h * math.sin(k * phase)
        out[i] = s * env
    return out


def lowpass(x, cutoff, circular=False):
    """One-pole low-pass; cutoff may be a number or a function of the sample index. A circular
    filter starts from the state its last second leaves, as a loop that has played once would."""
    out = [0.0] * len(x)
    y = 0.0
    if circular:
        for v in x[-SR:]:
            y += (1 - math.exp(-TAU * cutoff / SR)) * (v - y)
    for i, v in enumerate(x):
        c = cutoff(i) if callable(cutoff) else cutoff
        k = 1 - math.exp(-TAU * c / SR)
        y += k * (v - y)
        out[i] = y
    return out


def highpass(x, cutoff):
    low = lowpass(x, cutoff)
    return [a - b for a, b in zip(x, low)]


def noise(rng, seconds):
    return [rng.uniform(-1, 1) for _ in range(int(seconds * SR))]


def envelope(x, attack, decay):
    a = max(1, int(attack * SR))
    rel = max(1, int(0.01 * SR))
    n = len(x)
    return [v * (i / a if i < a else math.exp(-(i - a) / SR / decay)) * min(1.0, (n - i) / rel) for i, v in enumerate(x)]


def normalise(x, peak_db):
    peak = max(abs(v) for v in x) or 1.0
    g = db(peak_db) / peak
    return [v * g for v in x]


def normalise_stereo(l, r, peak_db):
    peak = max(max(abs(v) for v in l), max(abs(v) for v in r)) or 1.0
    g = db(peak_db) / peak
    return [v * g for v in l], [v * g for v in r]


def crossfade_loop(x, fade):
    """Folds the last `fade` samples over the first ones with an equal-power crossfade, so that
    the loop's end runs into its start; the result is `fade` samples shorter."""
    n = len(x) - fade
    out = x[:n]
    for i in range(fade):
        w = i / fade
        out[i] = x[i] * math.sin(w * math.pi / 2) + x[n + i] * math.cos(w * math.pi / 2)
    return out


# ---- effects ----

def button_sound(rng):
    x = tone(660, 0.16, decay=0.05)
    add(x, tone(330, 0.16, decay=0.06), gain=0.5)
    return x


def button_move(rng):
    return [v * 0.6 for v in tone(880, 0.08, attack=0.003, decay=0.025, harmonics=(1.0, 0.15))]


def bell(freq, seconds, decay):
    # Slightly inharmonic partials give a soft chime.
    x = tone(freq, seconds, attack=0.003, decay=decay, harmonics=(1.0,))
    add(x, tone(freq * 2.76, seconds, attack=0.002, decay=decay * 0.4, harmonics=(1.0,)), gain=0.18)
    add(x, tone(freq * 2.0, seconds, attack=0.003, decay=decay * 0.6, harmonics=(1.0,)), gain=0.25)
    return x


def star(notes):
    def make(rng):
        x = silence(0.75)
        for k, f in enumerate(notes):
            add(x, bell(f, 0.75 - 0.07 * k, 0.22), at=int(0.07 * k * SR), gain=1.0 / len(notes) ** 0.5)
        return x
    return make


def jump(rng):
    return tone(260, 0.18, attack=0.004, decay=0.07, harmonics=(1.0, 0.2), glide_to=520)


def death(rng):
    x = tone(440, 0.7, attack=0.005, decay=0.25, harmonics=(1.0, 0.3, 0.1), glide_to=110, vibrato=0.01)
    puff = envelope(lowpass(noise(rng, 0.4), 900), 0.01, 0.1)
    add(x, puff, gain=0.5)
    return x


def sandbrick(rng):
    # Dense, overlapping grains over a low rumble: a crumble as loud as the other effects, not a
    # few sparse clicks whose peaks would hold the whole clip down.
    x = silence(0.4)
    for _ in range(60):
        at = int(rng.uniform(0, 0.28) * SR)
        grain = envelope(lowpass(noise(rng, 0.09), rng.uniform(900, 2200)), 0.004, 0.035)
        add(x, grain, at=at, gain=rng.uniform(0.25, 0.5))
    add(x, envelope(lowpass(noise(rng, 0.35), 260), 0.01, 0.16), gain=3.0)
    return lowpass(x, 3000)


def rotate(rng):
    n = int(0.42 * SR)
    swell = [math.sin(math.pi * i / n) ** 2 for i in range(n)]
    air = lowpass(noise(rng, 0.42), lambda i: 400 + 1600 * swell[i])
    x = [v * s for v, s in zip(air, swell)]
    add(x, tone(180, 0.42, attack=0.15, decay=0.2, harmonics=(1.0, 0.2), glide_to=240), gain=0.35)
    return x


def switch(rng):
    x = tone(150, 0.2, attack=0.002, decay=0.04, harmonics=(1.0, 0.3))
    add(x, envelope(highpass(noise(rng, 0.05), 2000), 0.001, 0.006), gain=0.3)
    add(x, tone(990, 0.12, attack=0.002, decay=0.03, harmonics=(1.0,)), at=int(0.05 * SR), gain=0.35)
    return x


EFFECTS = {
    "ButtonSound": button_sound,
    "ButtonMove": button_move,
    "Star 1": star([1046.5]),
    "Star 2": star([1046.5, 1318.5]),
    "Star 3": star([1046.5, 1318.5, 1568.0]),
    "jump": jump,
    "Death": death,
    "sandbrick": sandbrick,
    "rotate": rotate,
    "switch": switch,
}


# ---- music ----

def midi(n):
    return 440.0 * 2 ** ((n - 69) / 12)


def new_bgm(rng):
    """16 bars at 80 beats a minute (48 s): a soft pad under a plucked pentatonic arpeggio."""
    beat = SR * 3 // 4  # 0.75 s, a whole number of samples
    bars = 16
    n = beat * 4 * bars
    left, right = [0.0] * n, [0.0] * n
    chords = [[48, 55, 59, 64], [45, 52, 55, 60], [41, 48, 52, 57], [43, 50, 55, 59]]  # Cmaj7 Am7 Fmaj7 G
    for bar in range(bars):
        chord = chords[bar % 4]
        at = bar * 4 * beat
        for k, m in enumerate(chord):
            f = midi(m)
            pad = tone(f, 7.0, attack=0.8, decay=2.5, harmonics=(1.0, 0.12))
            # Each channel detunes a little the other way: a wide, gentle chorus.
            add(left, pad, at=at, gain=0.12, wrap=True)
            add(right, tone(f * 1.003, 7.0, attack=0.8, decay=2.5, harmonics=(1.0, 0.12)), at=at, gain=0.12, wrap=True)
        # Arpeggio: eighth notes over the chord tones an octave up, varied by a fixed seed.
        line = [m + 12 for m in chord] + [chord[1] + 24]
        for step in range(8):
            if rng.random() < 0.3 and step % 2:
                continue
            m = line[rng.randrange(len(line))] if step else line[0]
            pluck = tone(midi(m), 1.4, attack=0.004, decay=0.35, harmonics=(1.0, 0.2, 0.05))
            pan = 0.5 + 0.3 * math.sin(step * 0.9 + bar)
            t = at + step * beat // 2
            add(left, pluck, at=t, gain=0.22 * (1 - pan), wrap=True)
            add(right, pluck, at=t, gain=0.22 * pan, wrap=True)
        # A low root on the bar's first beat.
        bass = tone(midi(chord[0] - 12), 2.8, attack=0.02, decay=0.9, harmonics=(1.0, 0.3))
        add(left, bass, at=at, gain=0.3, wrap=True)
        add(right, bass, at=at, gain=0.3, wrap=True)
    left, right = lowpass(left, 5000, circular=True), lowpass(right, 5000, circular=True)
    return left, right, PEAK_MUSIC


def rain_bed(rng, seconds, drops_per_second):
    x = lowpass(highpass(noise(rng, seconds), 300), 2500)
    x = [v * 0.5 for v in x]
    for _ in range(int(seconds * drops_per_second)):
        at = int(rng.uniform(0, seconds) * SR)
        drop = tone(rng.uniform(1800, 4200), 0.03, attack=0.001, decay=0.006, harmonics=(1.0,))
        add(x, drop, at=at, gain=rng.uniform(0.05, 0.2))
    return x


def rain(rng):
    fade = SR  # one second of crossfade
    left = crossfade_loop(rain_bed(rng, 20.0 + fade / SR, 25), fade)
    right = crossfade_loop(rain_bed(rng, 20.0 + fade / SR, 25), fade)
    return left, right, PEAK_AMBIENCE


def lightning(rng):
    """Rain with a distant thunder roll; the roll's tail wraps into the loop's start."""
    fade = SR
    seconds = 16.0
    left = crossfade_loop(rain_bed(rng, seconds + fade / SR, 20), fade)
    right = crossfade_loop(rain_bed(rng, seconds + fade / SR, 20), fade)
    left, right = [v * 0.6 for v in left], [v * 0.6 for v in right]
    roll = lowpass(lowpass(noise(rng, 6.0), 180), 120)
    m = len(roll)
    shape = [(1 - math.exp(-i / (0.15 * SR))) * math.exp(-i / (1.6 * SR)) * (1 + 0.5 * math.sin(TAU * 0.7 * i / SR)) for i in range(m)]
    roll = [v * s * 14 for v, s in zip(roll, shape)]
    crack = envelope(lowpass(noise(rng, 0.5), 1500), 0.004, 0.08)
    at = int(4.0 * SR)
    add(left, crack, at=at, gain=0.35, wrap=True)
    add(right, crack, at=at + 200, gain=0.3, wrap=True)
    add(left, roll, at=at, gain=1.0, wrap=True)
    add(right, roll, at=at + 600, gain=0.9, wrap=True)
    return left, right, PEAK_AMBIENCE


def chirp(rng):
    """A small bird's call: two to four quick falling whistles."""
    x = silence(0.6)
    base = rng.uniform(2600, 3800)
    for k in range(rng.randint(2, 4)):
        f = base * rng.uniform(0.92, 1.08)
        add(x, tone(f, 0.09, attack=0.006, decay=0.03, harmonics=(1.0, 0.1), glide_to=f * 0.78), at=int(k * 0.11 * SR))
    return x


def forest_bed(rng, seconds):
    # Leaves in a light wind: low-passed noise whose brightness and level swell slowly.
    n = int(seconds * SR)
    swell = [0.6 + 0.4 * math.sin(TAU * i / n * 3 + 1.3) * math.sin(TAU * i / n * 2) for i in range(n)]
    air = lowpass(highpass(noise(rng, seconds), 150), lambda i: 500 + 900 * swell[i])
    return [v * s * 0.8 for v, s in zip(air, swell)]


def forest(rng):
    """The forest ambience: wind in the leaves and now and then a bird; the calls near the end
    wrap into the start, and the wind bed crossfades its last second over its first."""
    fade = SR
    seconds = 24.0
    left = crossfade_loop(forest_bed(rng, seconds + fade / SR), fade)
    right = crossfade_loop(forest_bed(rng, seconds + fade / SR), fade)
    for _ in range(9):
        at = int(rng.uniform(0, seconds) * SR)
        call = chirp(rng)
        pan = rng.uniform(0.2, 0.8)
        gain = rng.uniform(0.12, 0.25)
        add(left, call, at=at, gain=gain * (1 - pan), wrap=True)
        add(right, call, at=at, gain=gain * pan, wrap=True)
    return left, right, PEAK_AMBIENCE


LOOPS = {"NewBGM": new_bgm, "rain": rain, "lightling": lightning, "Forest": forest}


# ---- files ----

def write_wav(path, channels):
    frames = bytearray()
    for samples in zip(*channels):
        for v in samples:
            frames += struct.pack("<h", max(-32767, min(32767, int(round(v * 32767)))))
    with wave.open(path, "wb") as w:
        w.setnchannels(len(channels))
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(bytes(frames))


def encode(wav, ogg, serial):
    subprocess.run(["oggenc", "-Q", "-q", str(QUALITY), "-s", str(serial), "-o", ogg, wav], check=True)


def read_wav(path):
    with wave.open(path, "rb") as w:
        ch, n = w.getnchannels(), w.getnframes()
        data = struct.unpack("<%dh" % (n * ch), w.readframes(n))
    return [[v / 32768 for v in data[c::ch]] for c in range(ch)]


def check():
    """Decodes every clip and prints length, channels, peak, RMS and the step across the loop."""
    ok = True
    with tempfile.TemporaryDirectory() as tmp:
        for folder, names in ((SOUNDS, EFFECTS), (MUSICS, LOOPS)):
            for name in names:
                ogg = os.path.join(folder, name + ".ogg")
                wav = os.path.join(tmp, "out.wav")
                subprocess.run(["oggdec", "-Q", "-o", wav, ogg], check=True)
                chans = read_wav(wav)
                peak = max(max(abs(v) for v in c) for c in chans)
                rms = math.sqrt(sum(v * v for c in chans for v in c) / sum(len(c) for c in chans))
                # The step from the last sample to the first, against the largest step between
                # neighbours inside the clip: a click shows as a step far above the clip's own.
                step = max(abs(c[0] - c[-1]) for c in chans)
                inner = max(max(abs(b - a) for a, b in zip(c, c[1:])) for c in chans)
                peak_db, rms_db = 20 * math.log10(peak), 20 * math.log10(rms)
                print("%-12s %6.2f s  %d ch  peak %6.1f dBFS  rms %6.1f dBFS  loop step %.4f (largest inside %.4f)  %6d bytes"
                      % (name, len(chans[0]) / SR, len(chans), peak_db, rms_db, step, inner, os.path.getsize(ogg)))
                if peak_db > -1.0:
                    print("  peak above -1 dBFS", file=sys.stderr)
                    ok = False
    return ok


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true", help="decode the clips and print their levels")
    args = parser.parse_args()
    if args.check:
        sys.exit(0 if check() else 1)
    if not shutil.which("oggenc"):
        sys.exit("make_sounds.py: oggenc not found; install the Debian package vorbis-tools")
    os.makedirs(SOUNDS, exist_ok=True)
    os.makedirs(MUSICS, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        serial = 1
        for name, make in EFFECTS.items():
            x = normalise(make(random.Random(name)), PEAK_EFFECT)
            wav = os.path.join(tmp, "clip.wav")
            write_wav(wav, [x])
            encode(wav, os.path.join(SOUNDS, name + ".ogg"), serial)
            serial += 1
            print("Sounds/" + name)
        for name, make in LOOPS.items():
            left, right, peak = make(random.Random(name))
            left, right = normalise_stereo(left, right, peak)
            wav = os.path.join(tmp, "clip.wav")
            write_wav(wav, [left, right])
            encode(wav, os.path.join(MUSICS, name + ".ogg"), serial)
            serial += 1
            print("Musics/" + name)


if __name__ == "__main__":
    main()
