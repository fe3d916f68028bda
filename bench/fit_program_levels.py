#!/usr/bin/env python3
"""Fits the factory programs' output levels (VOLUME, in dB) over several sounds.

Give it, for each reference sound, two outputs of program_levels_bench on that
sound: one with --volume 0 (the levels heard without the table) and one with
--volume -12 (the levels before the output limiter bends them):

    for each sound:
        program_levels_bench --sound FILE --volume 0   > heard-NAME.txt
        program_levels_bench --sound FILE --volume -12 > pre-NAME.txt
    fit_program_levels.py FactoryPresets.cpp heard-*.txt -- pre-*.txt

(the same sounds in the same order on both sides; bench/run_program_levels.sh
does all of it). It prints the new table for FactoryPresets.cpp, then per
sound each category's spread (and the spread of the category medians)
without the table, with today's table and with the new one, and the loudest
peak and the furthest program from its category's median.

The fit starts each program it may trim that would peak above CEILING on
some sound as far down as that takes, then moves one program's trim at a time, by 0.1 or
0.5 dB or straight to the most it may have, while that brings the programs
closer to their category's median and the category medians to each other
(both as the mean distance in dB, weighed alike) and breaks none of these on
any sound:
- a program's peak stays at CEILING or below, under the limiter, and no trim
  raises a program by more than 6 dB;
- no category's spread (loudest minus quietest RMS) grows wider than it is
  with no trims at all, or with only the trims the ceiling forces.
INIT and the other programs whose settings are given in full are never
trimmed: they play as given, and where the limiter bends a loud sound's peaks
under one of them, that is how they sound. The report ends with how many
renders reach into the limiter at all, and how deep, and which programs
given in full those are.
"""

import math
import re
import statistics
import sys

KNEE = 20.0 * math.log10(0.89)  # dBFS, where the output limiter starts to bend
CEILING = -1.1   # dBFS, the highest peak a trimmed program may reach
MOST_RAISED = 6.0
BETWEEN_WEIGHT = 1.0
# INIT and the programs whose settings are given in full.
FIXED = {"INIT", "First Snow", "Still Water", "Deep Green", "Driftwood", "Sung Glass", "Iron Rain", "Rising Tide",
         "Beachcomber", "Burnt Snow", "Brisanca", "Choir Of Ice", "Talking Wall", "Slow Thaw", "Stone Count",
         "Whirl Of Grit", "Key Shards", "Midnight Loom"}


def read_run(path):
    """name -> (category, RMS dB, peak dB), both relative to the VOLUME played."""
    rows = {}
    for line in open(path):
        m = re.match(r"\s*\d+  (.{20}) (.{11}) +(-?[\d.]+) +(-?[\d.]+) +(-?[\d.]+) ", line)
        if m:
            volume = float(m.group(3))
            rows[m.group(1).strip()] = (m.group(2).strip(), float(m.group(4)) - volume, float(m.group(5)) - volume)
    return rows


def read_table(source):
    text = open(source).read()
    start = text.index("levelTrims[] = {")
    return {name: float(db) for name, db in re.findall(r'\{ "([^"]+)", (-?[\d.]+)f \}', text[start:text.index("};", start)])}


def main():
    args = sys.argv[1:]
    if "--" not in args or len(args) < 4:
        sys.exit(__doc__)
    source, heard_files, pre_files = args[0], args[1:args.index("--")], args[args.index("--") + 1:]
    if len(heard_files) != len(pre_files):
        sys.exit("give as many --volume -12 runs as --volume 0 runs, the same sounds in the same order")
    heard = [read_run(f) for f in heard_files]
    pre = [read_run(f) for f in pre_files]
    sounds = range(len(heard))
    names = list(heard[0])
    category = {n: heard[0][n][0] for n in names}
    categories = list(dict.fromkeys(category[n] for n in names))
    members = {c: [n for n in names if category[n] == c] for c in categories}
    today = read_table(source)
    highest_peak = {n: max(pre[s][n][2] for s in sounds) for n in names}
    most = {n: min(MOST_RAISED, CEILING - highest_peak[n]) for n in names}

    def level(n, s, trims):
        t = trims.get(n, 0.0)
        return heard[s][n][1] if t == 0.0 else pre[s][n][1] + t

    def spread(c, s, trims):
        levels = [level(n, s, trims) for n in members[c]]
        return max(levels) - min(levels)

    def medians_spread(s, trims):
        medians = [statistics.median(level(n, s, trims) for n in members[c]) for c in categories]
        return max(medians) - min(medians)

    movable = [n for n in names if n not in FIXED]
    # Programs that would peak above the ceiling somewhere start as far down
    # as that takes.
    forced = {n: math.floor(most[n] * 10) / 10 for n in movable if most[n] < 0.0}
    untrimmed = {c: [spread(c, s, {}) for s in sounds] for c in categories}
    widest = {c: [max(untrimmed[c][s], spread(c, s, forced)) for s in sounds] for c in categories}

    def allowed(n, trims):
        if trims.get(n, 0.0) > most[n] + 1e-9:
            return False
        return all(spread(category[n], s, trims) <= widest[category[n]][s] + 1e-9 for s in sounds)

    def distances(trims):
        """Mean distance of a program from its category's median, and of a
        category's median from the median of them all, in dB."""
        within = between = 0.0
        for s in sounds:
            medians = []
            for c in categories:
                levels = [level(n, s, trims) for n in members[c]]
                m = statistics.median(levels)
                within += sum(abs(x - m) for x in levels)
                medians.append(m)
            overall = statistics.median(medians)
            between += sum(abs(m - overall) for m in medians)
        return within / (len(names) * len(heard)), between / (len(categories) * len(heard))

    def distance(trims):
        within, between = distances(trims)
        return within + BETWEEN_WEIGHT * between

    trims = dict(forced)
    best = distance(trims)
    improved = True
    while improved:
        improved = False
        for n in movable:
            t = trims.get(n, 0.0)
            choices = {round(t + step, 1) for step in (-0.5, -0.1, 0.1, 0.5)}
            choices.add(math.floor(most[n] * 10) / 10)
            for choice in sorted(choices - {t}):
                trial = dict(trims)
                trial[n] = choice
                if choice == 0.0:
                    del trial[n]
                if not allowed(n, trial):
                    continue
                d = distance(trial)
                if d < best - 1e-9:
                    trims, best, improved = trial, d, True

    print("// clang-format off")
    print("constexpr LevelTrim levelTrims[] = {")
    row = []
    for n in names:
        if n in trims:
            row.append('{ "%s", %.1ff },' % (n, trims[n]))
            if len(row) == 4:
                print("    " + " ".join(row))
                row = []
    if row:
        print("    " + " ".join(row))
    print("};")
    print()
    print("mean distance in dB from the category's median / of the category medians from theirs:")
    print("untrimmed %.2f / %.2f, today %.2f / %.2f, new %.2f / %.2f"
          % (distances({}) + distances(today) + distances(trims)))
    print()
    tags = [f.rsplit("/", 1)[-1].rsplit(".", 1)[0].split("-", 1)[-1] for f in heard_files]
    width = max(len(t) for t in tags) + 1
    print("spread in dB (loudest minus quietest RMS) per category and of the category medians, untrimmed / today / new")
    print("sound".ljust(width) + " ".join(c[:15].ljust(15) for c in categories + ["medians"]))
    for s in sounds:
        cells = ["%.1f/%.1f/%.1f" % (untrimmed[c][s], spread(c, s, today), spread(c, s, trims)) for c in categories]
        cells.append("%.1f/%.1f/%.1f" % tuple(medians_spread(s, t) for t in ({}, today, trims)))
        print(tags[s].ljust(width) + " ".join(cell.ljust(15) for cell in cells))
    print()

    def loudest(s, table):
        """The loudest peak before the limiter of any program, trimmed or not."""
        return max((pre[s][n][2] + table.get(n, 0.0), n) for n in names)

    def furthest(s, table):
        """The program furthest from its category's median."""
        best = (0.0, "none")
        for c in categories:
            m = statistics.median(level(n, s, table) for n in members[c])
            for n in members[c]:
                if abs(level(n, s, table) - m) > abs(best[0]):
                    best = (level(n, s, table) - m, n)
        return best

    print("per sound, with today's table and with the new one: the loudest peak before the output limiter (which")
    print("bends from %.2f dBFS) and the program furthest from its category's median" % KNEE)
    for s in sounds:
        print(tags[s].ljust(width) + "peak %5.1f dBFS (%s) / %5.1f dBFS (%s), furthest %+5.1f dB (%s) / %+5.1f dB (%s)"
              % (loudest(s, today) + loudest(s, trims) + furthest(s, today) + furthest(s, trims)))
    print()
    over = [(tags[s], n, pre[s][n][2] + trims.get(n, 0.0) - KNEE) for s in sounds for n in names
            if pre[s][n][2] + trims.get(n, 0.0) > KNEE]
    print("with the new table, %d of %d program renders reach into the limiter, the deepest by %.1f dB%s"
          % (len(over), len(names) * len(heard), max((o[2] for o in over), default=0.0),
             " (%s on %s)" % (max(over, key=lambda o: o[2])[1], max(over, key=lambda o: o[2])[0]) if over else ""))
    given = [o for o in over if o[1] in FIXED]
    print("%d of them are of programs given in full, which play as given:" % len(given))
    for n in dict.fromkeys(o[1] for o in given):
        mine = [o[2] for o in given if o[1] == n]
        print("    %s: %d render%s, the deepest by %.1f dB" % (n, len(mine), "" if len(mine) == 1 else "s", max(mine)))

main()
