#!/usr/bin/env python3
"""Synthesises the game's sounds into the build folder: one WAV file (16-bit mono
PCM, 22050 Hz) for every clip of content/audio/clips.json, as long as the
catalogue says, by the kind its name starts with:

  music_*  a calm loop of chords and a melody over them (each name its own key)
  horn_N   a car horn: two detuned tones, higher and brighter as N grows
  engine*  an idling engine's low rumble, seamless when looped
  fanfare* a short rising fanfare: three notes up, then their chord held (a level won)
  others   a short soft click (buttons)

Files are made again only when the catalogue or this tool is newer.

Usage: tools/make_sounds.py --out DIR
"""

import array
import json
import math
import os
import random
import sys
import wave

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CATALOGUE = os.path.join(ROOT, "content", "audio", "clips.json")
RATE = 22050


def tone(freq, seconds, volume, harmonics=(1.0,), attack=0.01, release=0.05):
    n = int(seconds * RATE)
    out = [0.0] * n
    for k, amp in enumerate(harmonics, start=1):
        step = 2 * math.pi * freq * k / RATE
        for i in range(n):
            out[i] += amp * math.sin(step * i)
    total = sum(harmonics)
    for i in range(n):
        t = i / RATE
        env = min(1.0, t / attack if attack else 1.0, (seconds - t) / release if release else 1.0)
        out[i] *= volume * max(env, 0.0) / total
    return out


def mix_into(dest, src, at):
    for i, v in enumerate(src):
        j = at + i
        if j >= len(dest):
            break
        dest[j] += v


def music(name, seconds):
    # Four bars of four beats at 96 beats a minute, repeated for the clip's length.
    rnd = random.Random(name)
    root = 196.0 * 2 ** (rnd.randrange(0, 5) / 12)
    beat = 60 / 96
    bar = [0.0] * int(16 * beat * RATE)
    chords = [(0, 4, 7), (9, 12, 16), (5, 9, 12), (7, 11, 14)]
    scale = [0, 2, 4, 7, 9, 12]
    for b, chord in enumerate(chords):
        for note in chord:
            mix_into(bar, tone(root * 2 ** (note / 12) / 2, 4 * beat, 0.10, (1, 0.3), 0.2, 0.6),
                     int(b * 4 * beat * RATE))
        for k in range(4):
            note = chord[0] + scale[rnd.randrange(len(scale))]
            mix_into(bar, tone(root * 2 ** (note / 12), beat * 0.9, 0.12, (1, 0.5, 0.2), 0.01, 0.3),
                     int((b * 4 + k) * beat * RATE))
    loops = max(1, int(math.ceil(seconds * RATE / len(bar))))
    return (bar * loops)[:int(seconds * RATE)]


def horn(number, seconds):
    base = 330 + 22 * number
    out = [a + b for a, b in zip(tone(base, seconds, 0.35, (1, 0.6, 0.4, 0.2), 0.02, 0.08),
                                 tone(base * 1.26, seconds, 0.3, (1, 0.5, 0.3), 0.02, 0.08))]
    return out


def engine(seconds):
    n = int(seconds * RATE)
    period = RATE // 30  # 30 firing pulses a second; the clip holds whole pulses, so it loops seamlessly
    n -= n % period
    rnd = random.Random(7)
    pulse = [math.exp(-i / (period * 0.25)) * math.sin(2 * math.pi * i / period * 2) for i in range(period)]
    out = []
    for _ in range(n // period):
        g = 0.25 + 0.05 * rnd.random()
        out.extend(v * g for v in pulse)
    return out


def fanfare(seconds):
    out = [0.0] * int(seconds * RATE)
    step = min(0.15, seconds / 6)
    for k, note in enumerate((0, 4, 7)):  # C5 E5 G5, then the three together with the octave
        mix_into(out, tone(523.25 * 2 ** (note / 12), step * 1.2, 0.3, (1, 0.4, 0.2), 0.01, 0.05), int(k * step * RATE))
    held = seconds - 3 * step
    for note in (0, 4, 7, 12):
        mix_into(out, tone(523.25 * 2 ** (note / 12), held, 0.18, (1, 0.4, 0.2), 0.02, held * 0.7), int(3 * step * RATE))
    return out


def click(seconds):
    n = max(1, int(min(seconds, 0.2) * RATE))
    return [0.4 * math.sin(2 * math.pi * 1200 * i / RATE) * math.exp(-i / (RATE * 0.01)) for i in range(n)]


def synthesise(name, seconds):
    if name.startswith("music"):
        return music(name, seconds)
    if name.startswith("horn_"):
        return horn(int(name[5:]) if name[5:].isdigit() else 0, seconds)
    if name.startswith("engine"):
        return engine(seconds)
    if name.startswith("fanfare"):
        return fanfare(seconds)
    return click(seconds)


def write_wav(path, samples):
    pcm = array.array("h", (max(-32767, min(32767, int(v * 32767))) for v in samples))
    if sys.byteorder != "little":
        pcm.byteswap()
    tmp = path + ".tmp"
    with wave.open(tmp, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())
    os.replace(tmp, path)


def main(argv):
    if len(argv) != 2 or argv[0] != "--out":
        sys.stderr.write("usage: tools/make_sounds.py --out DIR\n")
        return 2
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    try:
        with open(CATALOGUE, encoding="utf-8") as f:
            clips = json.load(f)["clips"]
    except (OSError, ValueError, KeyError) as e:
        sys.stderr.write("make_sounds: %s: %s\n" % (CATALOGUE, e))
        return 1
    newest = max(os.path.getmtime(CATALOGUE), os.path.getmtime(os.path.abspath(__file__)))
    for name, seconds in sorted(clips.items()):
        path = os.path.join(out, name + ".wav")
        if os.path.exists(path) and os.path.getmtime(path) >= newest:
            continue
        if not isinstance(seconds, (int, float)) or not 0 < seconds <= 600:
            sys.stderr.write("make_sounds: %s: clip %s: its length must be 0 to 600 seconds\n" % (CATALOGUE, name))
            return 1
        write_wav(path, synthesise(name, float(seconds)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
