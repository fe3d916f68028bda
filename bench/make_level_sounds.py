#!/usr/bin/env python3
"""Writes the made reference sounds of the program level fit into a folder:

- chord.wav: a held C major ninth (C3 E3 G3 B3 D4), each note six
  harmonics fading slowly, 3 s;
- noise-bursts.wav: white noise bursts (0.2 s on, 0.3 s off) riding on a DC
  offset of 0.01 throughout, 3 s, as a recording with a DC fault gives;
- speech.wav: a spoken sentence, from espeak-ng (apt-get install espeak-ng).

The made ones at 44.1 kHz, 16 bits, mono, the same bits on every run.

    make_level_sounds.py FOLDER
"""

import math
import os
import random
import struct
import subprocess
import sys
import wave

RATE = 44100
SECONDS = 3.0


def write(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, round(x * 32767)))) for x in samples))


def chord():
    notes = [48, 52, 55, 59, 62]
    out = []
    for i in range(int(SECONDS * RATE)):
        t = i / RATE
        x = 0.0
        for note in notes:
            f = 440.0 * 2.0 ** ((note - 69) / 12)
            for h in range(1, 7):
                x += math.sin(2 * math.pi * f * h * t) * math.exp(-t * 0.15 * h) / h
        out.append(0.09 * x * min(1.0, t / 0.01, (SECONDS - t) / 0.05))
    return out


def noise_bursts():
    rng = random.Random(50)
    out = []
    for i in range(int(SECONDS * RATE)):
        inside = (i / RATE) % 0.5 < 0.2
        out.append(0.01 + (0.4 * (2.0 * rng.random() - 1.0) if inside else 0.0))
    return out


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    write(os.path.join(folder, "chord.wav"), chord())
    write(os.path.join(folder, "noise-bursts.wav"), noise_bursts())
    subprocess.run(["espeak-ng", "-v", "en", "-s", "150", "-w", os.path.join(folder, "speech.wav"),
                    "The tide came in slowly over the stones, and the gulls were calling far along the shore."],
                   check=True)


main()
