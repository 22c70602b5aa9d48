#!/usr/bin/env python3
"""Compares builds of maxelem on the same files, taking turns run by run, so that a shared
machine's slow stretches fall on all of them alike rather than on whichever hyperfine ran then.

  bench/ab.py [--runs N] [--settle TOOL] PROGRAM... -- FOLDER...

Each FOLDER holds an in.txt, such as build/bench-data/wide-256. Each in.txt is first put in one
page-cache state by TOOL (bench/settle.cpp, default build/bench/bench/maxelem_settle, which
bench/run builds): dropped from the cache and read back in 2 MB folios, so that every run and
every comparison reads it alike; the state is printed before and after. After one round that is
not counted, each round runs every PROGRAM once in each folder, in turn. Prints, per folder, each
program's median and fastest wall time, and the first program's times over the last one's: above
1 when the last is faster. Exits 1 if the programs' outputs differ or a file left the cache.
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import time


def run(program, folder):
    """Wall time of one run, and what it wrote and returned."""
    start = time.perf_counter()
    done = subprocess.run([program], cwd=folder, capture_output=True, check=False)
    return time.perf_counter() - start, (done.returncode, done.stdout, done.stderr)


def settle(tool, path, look):
    """The page-cache state of the file at path, after settling it or, with look, as it is; and
    whether every page of it is cached."""
    done = subprocess.run([tool] + (["--look"] if look else []) + [path], capture_output=True,
                          text=True, check=False)
    if done.returncode != 0:
        sys.exit(f"ab.py: {tool} failed:\n{done.stdout}{done.stderr}")
    counts = re.search(r": (\d+) pages of 4 KiB, (\d+) cached", done.stdout)
    return done.stdout.strip(), counts is None or counts[1] == counts[2]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=21)
    parser.add_argument("--settle",
                        default=os.path.join(here, "..", "build", "bench", "bench",
                                             "maxelem_settle"))
    parser.add_argument("rest", nargs=argparse.REMAINDER)
    opts = parser.parse_args()
    if "--" not in opts.rest or opts.runs < 1:
        parser.error("usage: ab.py [--runs N] [--settle TOOL] PROGRAM... -- FOLDER...")
    cut = opts.rest.index("--")
    programs = [os.path.abspath(p) for p in opts.rest[:cut]]
    folders = opts.rest[cut + 1:]
    if not programs or not folders:
        parser.error("name at least one program and one folder")
    if not os.access(opts.settle, os.X_OK):
        parser.error(f"{opts.settle} is missing: bench/run builds it, or name another --settle")

    status = 0
    for folder in folders:
        path = os.path.join(folder, "in.txt")
        size = os.path.getsize(path) / 1e6
        print(f"page cache, settled: {settle(opts.settle, path, look=False)[0]}")
        times = {p: [] for p in programs}
        outputs = {}
        for round_ in range(opts.runs + 1):
            for program in programs:
                took, outputs[program] = run(program, folder)
                if round_ > 0:
                    times[program].append(took)
        state, whole = settle(opts.settle, path, look=True)
        print(f"page cache, after: {state}")
        if not whole:
            print(f"{folder}: part of in.txt left the page cache while it was timed",
                  file=sys.stderr)
            status = 1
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
