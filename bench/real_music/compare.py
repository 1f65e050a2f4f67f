#!/usr/bin/env python3
"""Compares two outputs of bench/real_music_bench, recording by recording.

    compare.py BEFORE.txt AFTER.txt [--all]

For each recording with a beat: F before and after, in the table of a new tracker per
recording and in the table of the recordings played back to back. Only the recordings whose
F moved by more than 0.005 in either table are shown, unless --all is given; the last line
compares the means of the trusted recordings. A table missing from an output (a run cut
short) shows as '-'.
"""
import re
import sys

ROW = re.compile(r"^(\S+)\s+([0-9.]+)\s+[0-9.]+\s+\S+")
MEAN = re.compile(r"^mean of .*: F ([0-9.]+)")


def parse(path):
    """Returns [fresh, back_to_back], each {recording: F}, with the mean under 'mean'."""
    tables = []
    with open(path, encoding="utf-8") as text:
        for line in text:
            if line.startswith("recording"):
                tables.append({})
            elif tables:
                row = ROW.match(line)
                mean = MEAN.match(line)
                if mean:
                    tables[-1]["mean"] = float(mean.group(1))
                elif row:
                    tables[-1][row.group(1)] = float(row.group(2))
    return (tables + [{}, {}])[:2]


def shown(value):
    return "    -" if value is None else f"{value:.3f}"


def main():
    show_all = "--all" in sys.argv[1:]
    args = [a for a in sys.argv[1:] if a != "--all"]
    if len(args) != 2:
        sys.exit(__doc__)
    before, after = parse(args[0]), parse(args[1])
    names = list(dict.fromkeys([*before[0], *after[0], *before[1], *after[1]]))
    names = [n for n in names if n != "mean"] + ["mean"]
    print(f"{'recording':24s} {'new tracker':>16s}   {'back to back':>16s}")
    for name in names:
        pairs = [(b.get(name), a.get(name)) for b, a in zip(before, after)]
        moved = any(x != y and (x is None or y is None or abs(x - y) > 0.005) for x, y in pairs)
        if name == "mean" or moved or show_all:
            cells = "   ".join(f"{shown(x)} -> {shown(y)}" for x, y in pairs)
            print(f"{name:24s} {cells}")


if __name__ == "__main__":
    main()
