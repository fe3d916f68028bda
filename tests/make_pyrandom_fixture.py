#!/usr/bin/env python3
"""Writes tests/data/pyrandom_reference.txt from python3's own random module.

Each block starts with how the generator is seeded, then one line per
operation: its kind, its argument, the result (random() as a repr round-trip
float) and how many 32-bit outputs it consumed, counted from getstate().

    seed A               random.seed(A) for an integer A
    key N                seed from an N-word key: word j = (j * 2654435761 + 12345) mod 2^32
    u32 - R C            getrandbits(32): one raw output
    random - R C         random.random()
    below N R C          _randbelow(N)
    sub - R C            two outputs, the first as the high half of a 64-bit value
    skip N               N outputs drawn and not recorded (to cross the 624-word block)
"""

import os
import random

N_WORDS = 624


def key_words(n):
    return [(j * 2654435761 + 12345) % 2**32 for j in range(n)]


def outputs_between(before, after):
    # getstate()[1] holds the 624 words and the index; one operation here uses
    # far fewer than 624 outputs, so at most one regeneration happens in it.
    b_words, b_index = before[1][:N_WORDS], before[1][N_WORDS]
    a_words, a_index = after[1][:N_WORDS], after[1][N_WORDS]
    if b_words == a_words:
        return a_index - b_index
    return (N_WORDS - b_index) + a_index


BOUNDS = [1, 2, 3, 5, 7, 10, 12, 33, 100, 1000, 65535, 65536, 65537,
          2**31 - 1, 2**31, 2**31 + 1, 3 * 2**30, 2**32 - 1]


def run_ops(rng, out):
    def record(kind, arg, fn):
        before = rng.getstate()
        value = fn()
        consumed = outputs_between(before, rng.getstate())
        out.append(f"{kind} {arg} {value!r} {consumed}")

    for _ in range(3):
        record("u32", "-", lambda: rng.getrandbits(32))
    for _ in range(3):
        record("random", "-", rng.random)
    for n in BOUNDS:
        record("below", n, lambda: rng._randbelow(n))
    for _ in range(4):
        record("below", 1, lambda: rng._randbelow(1))
    record("sub", "-", lambda: (rng.getrandbits(32) << 32) | rng.getrandbits(32))


def main():
    out = []
    seeds = [0, 1, 2, 5, 42, 1402, 2**31, 2**32 - 1, 2**32, 2**32 + 5, 2**63, 2**64 - 1, 123456789012345]
    for s in seeds:
        rng = random.Random(s)
        out.append(f"seed {s}")
        run_ops(rng, out)
        # Cross the 624-word regeneration, then check the new block too.
        for skip in (600, 1300):
            for _ in range(skip):
                rng.getrandbits(32)
            out.append(f"skip {skip}")
            run_ops(rng, out)

    for n in (3, 700):
        rng = random.Random()
        rng.seed(sum(w << (32 * j) for j, w in enumerate(key_words(n))))
        out.append(f"key {n}")
        run_ops(rng, out)

    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "pyrandom_reference.txt")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
