#!/usr/bin/python3
"""Reference figure for engine_bench: the worst-case grain load (16 voices of
24 grains, 1 s grains, Hann window, cubic reads) rendered offline by pyo's
Granulator, timed in CPU seconds. Prints one line: "pyo <real-time factor>",
the median of the runs.

Usage: /usr/bin/python3 bench/pyo_granulator.py [--runs N] [--seconds S]
"""

import argparse
import math
import os
import random
import statistics
import sys
import tempfile
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--seconds", type=float, default=20.0)
    args = parser.parse_args()

    # pyo prints its GUI notice on import; keep the output to our one line.
    saved = sys.stdout
    sys.stdout = open(os.devnull, "w")
    import pyo
    sys.stdout.close()
    sys.stdout = saved

    rate = 44100
    rng = random.Random(7)
    sound = [0.5 * math.sin(2 * math.pi * 220 * i / rate)
             + 0.2 * math.sin(2 * math.pi * 331 * i / rate)
             + 0.05 * (rng.random() * 2 - 1) for i in range(10 * rate)]

    figures = []
    for _ in range(max(1, args.runs)):
        with tempfile.TemporaryDirectory() as folder:
            server = pyo.Server(sr=rate, nchnls=2, buffersize=512, duplex=0, audio="offline")
            server.setVerbosity(0)
            server.boot()
            server.recordOptions(dur=args.seconds, filename=os.path.join(folder, "out.wav"),
                                 fileformat=0, sampletype=0)

            table = pyo.DataTable(size=len(sound), init=sound)
            window = pyo.HannTable()
            voices = []
            for k in range(16):
                pitch = 2 ** ((2 * k - 20) / 12.0)
                position = pyo.Randi(min=0, max=table.getSize() * 0.9, freq=0.5 + 0.1 * k)
                voices.append(pyo.Granulator(table, window, pitch=pitch, pos=position, dur=1.0,
                                             grains=24, basedur=1.0, mul=0.05))
            mix = pyo.Mix(voices, voices=2).out()

            start = time.process_time()
            server.start()
            cpu = time.process_time() - start
            server.shutdown()
            figures.append(args.seconds / cpu)
            del mix, voices, table

    print("pyo %.2f" % statistics.median(figures))


if __name__ == "__main__":
    main()
