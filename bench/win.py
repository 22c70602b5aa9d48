#!/usr/bin/env python3
"""Compares Windows builds of maxelem under wine, per byte: 32-bit and 64-bit .exe files taking
turns run by run, each one's start (its median on a small file) taken off its time on each file.

  bench/win.py [--runs N] [--start FOLDER] [--prefix DIR] EXE... -- FOLDER...

Each FOLDER holds an in.txt, such as build/bench-data/wide-1000. Each EXE runs under the wine
loader of its own kind, read from its PE header (/usr/lib/wine/wine for 32-bit x86,
/usr/lib/wine/wine64 for x86-64), all in one 64-bit prefix of this script's own, whose
wineserver is kept up during the run (-p) and stopped at the end (-k). In each FOLDER, after one
round that warms the page cache and is not counted, each round runs every EXE once on the
--start folder's file (default build/bench-data/wide-1, 1 MB) and once on FOLDER's, one EXE after
the other. Prints, per folder, each EXE's median on it, its median start and the difference, and
the difference's ratio to the last EXE's: with a 32-bit .exe first and a 64-bit one last, the
32-bit one's time per byte over the 64-bit one's. Each in wall time (the measure of the
targets), and in processor time (user and system, of the process that wine runs), which a
shared machine's other jobs disturb less. Exits 1 if the EXEs' outputs differ.
"""
import argparse
import os
import statistics
import struct
import subprocess
import sys
import tempfile
import time

LOADERS = {0x14C: "/usr/lib/wine/wine", 0x8664: "/usr/lib/wine/wine64"}


def loader(exe):
    """The wine loader for a PE file's machine type."""
    with open(exe, "rb") as f:
        head = f.read(4096)
    pe = struct.unpack_from("<I", head, 0x3C)[0]
    if head[pe:pe + 4] != b"PE\0\0":
        sys.exit(f"win.py: {exe} is not a PE file")
    machine = struct.unpack_from("<H", head, pe + 4)[0]
    if machine not in LOADERS:
        sys.exit(f"win.py: {exe}: machine {machine:#x} is neither x86 nor x86-64")
    return LOADERS[machine]


def run(command, folder, env):
    """Wall time and processor time (user and system) of one run, and what it wrote and
    returned."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        start = time.perf_counter()
        child = subprocess.Popen(command, cwd=folder, env=env, stdout=out, stderr=err)
        _, status, usage = os.wait4(child.pid, 0)
        took = time.perf_counter() - start
        child.returncode = os.waitstatus_to_exitcode(status)
        out.seek(0)
        err.seek(0)
        return took, usage.ru_utime + usage.ru_stime, (child.returncode, out.read(), err.read())


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n", maxsplit=1)[0])
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--start", default="build/bench-data/wide-1")
    parser.add_argument("--prefix", default=os.path.join(here, "..", "build", "win-bench",
                                                          "wineprefix"))
    parser.add_argument("rest", nargs=argparse.REMAINDER)
    opts = parser.parse_args()
    if "--" not in opts.rest or opts.runs < 1:
        parser.error("usage: win.py [--runs N] EXE... -- FOLDER...")
    cut = opts.rest.index("--")
    exes = [os.path.abspath(p) for p in opts.rest[:cut]]
    folders = opts.rest[cut + 1:]
    if not exes or not folders:
        parser.error("name at least one .exe and one folder")
    commands = {e: [loader(e), e] for e in exes}

    env = dict(os.environ, WINEPREFIX=os.path.abspath(opts.prefix), WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=")
    os.makedirs(env["WINEPREFIX"], exist_ok=True)
    quiet = {"stdin": subprocess.DEVNULL, "stdout": subprocess.DEVNULL,
             "stderr": subprocess.DEVNULL, "env": env, "check": False}
    subprocess.run(["wineserver", "-p"], **quiet)
    status = 0
    try:
        # The prefix's services, started before any timing (a new prefix is made here too).
        subprocess.run([LOADERS[0x8664], "wineboot", "--init"], **quiet)
        names = ", ".join(f"{i + 1}: {e}" for i, e in enumerate(exes))
        print(f"# {names}; medians of {opts.runs}, start on {opts.start} taken off")
        for folder in folders:
            size = os.path.getsize(os.path.join(folder, "in.txt")) / 1e6
            # Per EXE, per measure (0: wall, 1: processor), the times on the start file and on
            # FOLDER's.
            starts = {e: ([], []) for e in exes}
            times = {e: ([], []) for e in exes}
            outputs = {}
            for round_ in range(opts.runs + 1):
                for e in exes:
                    s = run(commands[e], opts.start, env)
                    t = run(commands[e], folder, env)
                    outputs[e] = t[2]
                    if round_ > 0:
                        for k in (0, 1):
                            starts[e][k].append(s[k])
                            times[e][k].append(t[k])
            if len(set(outputs.values())) != 1:
                print(f"{folder}: the outputs differ", file=sys.stderr)
                status = 1
            name = os.path.basename(os.path.normpath(folder))
            for k, measure in ((0, "wall"), (1, "cpu")):
                net = {}
                cells = []
                for i, e in enumerate(exes):
                    m, s = statistics.median(times[e][k]), statistics.median(starts[e][k])
                    net[e] = m - s
                    cells.append(f"{i + 1}: {m * 1000:.1f} - {s * 1000:.1f} = "
                                 f"{net[e] * 1000:.1f} ms ({size / net[e]:.0f} MB/s)")
                ratios = " ".join(f"{net[e] / net[exes[-1]]:.3f}" for e in exes[:-1])
                print(f"{name} {measure}: " + "; ".join(cells) + f"; over the last: {ratios}",
                      flush=True)
    finally:
        subprocess.run(["wineserver", "-k"], **quiet)
    return status


if __name__ == "__main__":
    sys.exit(main())
