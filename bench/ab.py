#!/usr/bin/env python3
"""Compares builds of maxelem on the same files, taking turns run by run, so that a shared
machine's slow stretches fall on all of them alike rather than on whichever hyperfine ran then.

  bench/ab.py [--runs N] PROGRAM... -- FOLDER...

Each FOLDER holds an in.txt, such as build/bench-data/wide-256. After one round that warms the
page cache and is not counted, each round runs every PROGRAM once in each folder, in turn. Prints,
per folder, each program's median and fastest wall time, and the first program's times over the
last one's: above 1 when the last is faster. Exits 1 if the programs' outputs differ.
"""
import argparse
import os
import statistics
import subprocess
import sys
import time


def run(program, folder):
    """Wall time of one run, and what it wrote and returned."""
    start = time.perf_counter()
    done = subprocess.run([program], cwd=folder, capture_output=True, check=False)
    return time.perf_counter() - start, (done.returncode, done.stdout, done.stderr)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=21)
    parser.add_argument("rest", nargs=argparse.REMAINDER)
    opts = parser.parse_args()
    if "--" not in opts.rest or opts.runs < 1:
        parser.error("usage: ab.py [--runs N] PROGRAM... -- FOLDER...")
    cut = opts.rest.index("--")
    programs = [os.path.abspath(p) for p in opts.rest[:cut]]
    folders = opts.rest[cut + 1:]
    if not programs or not folders:
        parser.error("name at least one program and one folder")

    status = 0
    for folder in folders:
        size = os.path.getsize(os.path.join(folder, "in.txt")) / 1e6
        times = {p: [] for p in programs}
        outputs = {}
        for round_ in range(opts.runs + 1):
            for program in programs:
                took, outputs[program] = run(program, folder)
                if round_ > 0:
                    times[program].append(took)
        if len(set(outputs.values())) != 1:
            print(f"{folder}: the programs' outputs differ", file=sys.stderr)
            status = 1
        medians = [statistics.median(times[p]) for p in programs]
        fastest = [min(times[p]) for p in programs]
        cells = [f"{os.path.basename(p)} {m * 1000:.1f} ms ({f * 1000:.1f}), {size / m:.0f} MB/s"
                 for p, m, f in zip(programs, medians, fastest)]
        print(f"{os.path.basename(os.path.normpath(folder))}: " + "; ".join(cells) +
              f"; first / last: median {medians[0] / medians[-1]:.3f}, "
              f"fastest {fastest[0] / fastest[-1]:.3f}")
    return status


if __name__ == "__main__":
    sys.exit(main())
