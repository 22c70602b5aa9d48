#!/usr/bin/env python3
"""Times tools side by side on page-cached files and prints bench/run's tables.

  measure.py table --title T --runs N [--turns M] --summary FILE --json FILE [--settle TOOL] ROW...
      ROW is --row KIND NAME DIR COMMAND: COMMAND runs with sh in DIR, which holds its in.txt.
      With --settle, TOOL (bench/settle.cpp) first puts each DIR's in.txt in one page-cache
      state, dropped and read back in 2 MB folios, and looks at it again after the timing; the
      table shows both states. A file that lost pages meanwhile, or more than 5% of them from
      2 MB folios, is settled and timed again, up to three times in all, and then recorded as a
      problem.
      Each tool runs once first for its answer, the largest integer among the words of its
      standard output (that run also warms the caches). The first row's answer is the reference:
      a tool that fails or answers otherwise is not timed, and the table says why below it. The
      tools that answer right are timed, ratios to the first row: maxelem and the floor's parts
      (KIND ours, ours16, read, caller and empty) taking turns, M rounds (default 21) of one run
      of each, each command run straight in DIR, without a shell, so that a shared machine's
      slow stretch falls on all of them rather than on the consecutive runs of one; the others
      (slower, and not in those ratios) in one hyperfine run of N runs each.
      KIND is how the summary knows a row: ours (the reference), ours16 (the same text in
      UTF-16), base (the baseline), read (the plain read loop), caller (the caller's loop alone
      over the file's count of values), empty (that loop over one value: a process's start),
      duck1 and duckn (DuckDB on one thread and on all), peer. The output of read, caller and
      empty is no answer and is not checked.
      A failure of ours, base, read, caller or empty, or a wrong answer from ours16, is recorded
      as a problem.
  measure.py start --title T --runs N --summary FILE --json FILE ROW...
      The same without answers: for the start-up cost of a peer.
  measure.py summary FILE
      One row per layout; exits 1 if any table recorded a problem. The floor is the read loop's
      time plus the caller's loop's, less one process's start (empty), which both include: the
      median over the rounds of each round's floor, and maxelem/floor the median of each
      round's maxelem time over that round's floor.
  measure.py floor FILE LAYOUT
      The floor of LAYOUT in that summary without either process's start, in seconds: what an
      enumeration timed inside a process compares with.
"""
import argparse
import json
import re
import shlex
import statistics
import subprocess
import sys
import time


def answer(stdout):
    values = []
    for word in stdout.split():
        digits = word[1:] if word[:1] in "+-" else word
        if digits.isascii() and digits.isdigit():
            values.append(int(word))
    return max(values) if values else None


# The rows of the floor, which give no answer.
FLOOR = ("read", "caller", "empty")


def floor_of(record, starts):
    """The read loop's time plus the caller's loop's, less `starts` processes' start, or None:
    the median of that sum over the rounds in which they took turns, where the record has them."""
    rounds = record.get("rounds", {})
    if all(k in rounds for k in FLOOR):
        return statistics.median(r + c - starts * e for r, c, e in
                                 zip(rounds["read"], rounds["caller"], rounds["empty"]))
    times = {}
    for row in record["rows"]:
        if row["kind"] in FLOOR:
            times[row["kind"]] = row["median"]
    if any(times.get(k) is None for k in FLOOR):
        return None
    return times["read"] + times["caller"] - starts * times["empty"]


def over_floor(record):
    """maxelem's time over the floor: the median over the rounds of each round's own ratio, so
    that a slow stretch, which falls on a round's runs alike, moves it less; or None."""
    rounds = record.get("rounds", {})
    if not all(k in rounds for k in ("ours",) + FLOOR):
        return None
    return statistics.median(o / (r + c - e) for o, r, c, e in
                             zip(rounds["ours"], rounds["read"], rounds["caller"], rounds["empty"]))


def first_line(text, limit=160):
    line = next((s.strip() for s in text.splitlines() if s.strip()), "")
    return line if len(line) <= limit else line[: limit - 3] + "..."


def rate(size, median):
    return f"{size / median / 1e6:.0f}" if median else "-"


def in_dir(row):
    return f"cd '{row['dir']}' && {row['command']}"


def hyperfine(rows, runs, json_path):
    args = ["hyperfine", "--style", "none", "--warmup", "0", "--runs", str(runs),
            "--export-json", json_path]
    for row in rows:
        args += ["-n", row["name"], in_dir(row)]
    done = subprocess.run(args, capture_output=True, text=True, check=False)
    if done.returncode != 0:
        sys.exit(f"hyperfine failed:\n{done.stdout}{done.stderr}")
    with open(json_path, encoding="utf-8") as f:
        return {r["command"]: r["median"] for r in json.load(f)["results"]}


# The rows that take turns: maxelem and the floor's parts.
TURNS = ("ours", "ours16") + FLOOR


def turns(rows, rounds):
    """Each row's wall times over `rounds` rounds that run every row once, in turn."""
    times = {row["name"]: [] for row in rows}
    for _ in range(rounds):
        for row in rows:
            start = time.perf_counter()
            subprocess.run(shlex.split(row["command"]), cwd=row["dir"], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, check=False)
            times[row["name"]].append(time.perf_counter() - start)
    return times


def settle(tool, folders, look):
    """The page-cache state of each folder's in.txt, one line each, after settling it or, with
    look, as it is; and, per line, the pages cached and the share of them in 2 MB folios."""
    files = [f"{folder}/in.txt" for folder in folders]
    done = subprocess.run([tool] + (["--look"] if look else []) + files, capture_output=True,
                          text=True, check=False)
    if done.returncode != 0:
        sys.exit(f"{tool} failed:\n{done.stdout}{done.stderr}")
    lines = done.stdout.splitlines()
    states = []
    for line in lines:
        # "FILE: N pages of 4 KiB, M cached, S% in 2 MB folios": what is unknown is None.
        counts = re.search(r": (\d+) pages of 4 KiB, (\d+) cached", line)
        share = re.search(r"cached, ([\d.]+)% in 2 MB folios", line)
        states.append((counts and int(counts[1]) - int(counts[2]), share and float(share[1])))
    return lines, states


def kept(before, after):
    """Whether each file kept its pages and its 2 MB folios (to within 5 points) while timed."""
    for (_, share0), (lost, share1) in zip(before, after):
        if (lost is not None and lost > 0) or (share0 and share1 is not None
                                               and share1 < share0 - 5):
            return False
    return True


def answers(rows, check):
    """Runs each tool once for its answer (which also warms the caches), noting on its row a
    failure or a wrong answer; returns the first row's answer, the reference."""
    reference = None
    for i, row in enumerate(rows):
        if not check:
            subprocess.run(["sh", "-c", in_dir(row)], capture_output=True, check=False)
            continue
        done = subprocess.run(["sh", "-c", in_dir(row)], capture_output=True, check=False)
        out = done.stdout.decode("utf-8", "replace")
        err = done.stderr.decode("utf-8", "replace")
        row["answer"] = answer(out) if done.returncode == 0 and row["kind"] not in FLOOR else None
        if done.returncode != 0:
            row["note"] = f"exit {done.returncode}: {first_line(err) or first_line(out)}"
        elif row["kind"] in FLOOR:
            pass  # no answer: timed when it ran
        elif row["answer"] is None:
            row["note"] = f"no integer in its output: {first_line(out)!r}"
        elif i == 0:
            reference = row["answer"]
        elif reference is not None and row["answer"] != reference:
            row["note"] = f"answered {row['answer']}, not {reference}"
    return reference


def table(opts, check):
    rows = []
    for kind, name, folder, command in opts.row:
        with open(f"{folder}/in.txt", "rb") as f:
            size = f.seek(0, 2)
        rows.append({"kind": kind, "name": name, "dir": folder, "command": command,
                     "size": size, "median": None, "answer": None, "note": None})
    folders = list(dict.fromkeys(row["dir"] for row in rows))
    reference = None
    for attempt in range(3):
        before, states = settle(opts.settle, folders, look=False) if opts.settle else ([], [])
        if attempt == 0:
            reference = answers(rows, check)
        timed = [r for r in rows if r["note"] is None]
        taking_turns = [r for r in timed if r["kind"] in TURNS]
        times = turns(taking_turns, opts.turns)
        rounds = {r["kind"]: times[r["name"]] for r in taking_turns}
        medians = {name: statistics.median(t) for name, t in times.items()}
        others = [r for r in timed if r["kind"] not in TURNS]
        if others:
            medians.update(hyperfine(others, opts.runs, opts.json))
        for row in timed:
            row["median"] = medians[row["name"]]
        after, states_after = settle(opts.settle, folders, look=True) if opts.settle else ([], [])
        whole = kept(states, states_after)
        if whole or attempt == 2:
            break
        print(f"- {opts.title}: the page cache changed while it was timed ({'; '.join(after)}); "
              "timed again", flush=True)

    problems = []
    if not whole:
        problems.append(f"{opts.title}: a file lost pages or 2 MB folios in each of three "
                        "timings")
    for row in rows:
        if row["note"] and (row["kind"] in ("ours", "base") + FLOOR
                            or (row["kind"] == "ours16" and row["answer"] is not None)):
            problems.append(f"{opts.title}: {row['name']}: {row['note']}")

    print()
    if check and reference is not None:
        others = [r for r in rows[1:] if r["kind"] not in FLOOR]
        right = sum(1 for r in others if r["note"] is None)
        print(f"## {opts.title}; answer {reference} ({rows[0]['name']}; the same from "
              f"{right} of the {len(others)} others)")
    else:
        print(f"## {opts.title}")
    ours = rows[0]["median"]
    width = max(14, *(len(r["name"]) for r in rows))
    print(f"| {'tool':<{width}} | {'median s':>9} | {'MB/s':>7} | {'ratio':>6} |")
    print(f"|{'-' * (width + 2)}|{'-' * 11}|{'-' * 9}|{'-' * 8}|")
    for row in rows:
        m = row["median"]
        if m is None:
            print(f"| {row['name']:<{width}} | {'-':>9} | {'-':>7} | {'-':>6} |")
            continue
        ratio = f"{m / ours:.2f}" if ours else "-"
        mbs = rate(row["size"], m) if check else "-"
        print(f"| {row['name']:<{width}} | {m:9.3f} | {mbs:>7} | {ratio:>6} |")
    for row in rows:
        if row["note"]:
            print(f"- {row['name']}: not timed: {row['note']}")
    for line in before:
        print(f"- page cache, settled before: {line}")
    for line in after:
        print(f"- page cache, after: {line}")
    for problem in problems:
        print(f"- PROBLEM: {problem}")

    record = {"title": opts.title, "layout": opts.layout, "start": not check,
              "problems": problems, "rounds": rounds,
              "rows": [{k: r[k] for k in ("kind", "name", "size", "median", "note")} for r in rows]}
    with open(opts.summary, "a", encoding="utf-8") as f:
        f.write(json.dumps(record) + "\n")


def summary(path):
    with open(path, encoding="utf-8") as f:
        records = [json.loads(line) for line in f]
    start = next((r for r in records if r["start"]), None)
    layouts = [r for r in records if not r["start"]]

    def kind(record, k):
        return next((row for row in record["rows"] if row["kind"] == k), None)

    def secs(row):
        return f"{row['median']:.3f}" if row and row["median"] is not None else "-"

    def over(row, ours):
        if not row or row["median"] is None or not ours or not ours["median"]:
            return "-"
        return f"{row['median'] / ours['median']:.2f}"

    def gbs(row):
        if not row or not row["median"]:
            return "-"
        return f"{row['size'] / row['median'] / 1e9:.1f}"

    duck = any(kind(r, "duckn") for r in layouts)
    # The floor's columns: the read loop (its time and rate), the caller's loop, their sum less one start, and
    # maxelem's time over the read's and over the floor.
    header = ["layout", "MB", "maxelem s", "MB/s", "baseline s", "baseline/maxelem", "read s",
              "read GB/s", "caller s", "floor s", "maxelem/read", "maxelem/floor"]
    if duck:
        duckn = next(kind(r, "duckn")["name"] for r in layouts if kind(r, "duckn"))
        header += [f"{duckn} s", "duckdb/maxelem"]
    lines = [header]
    notes = []
    for record in layouts:
        ours = kind(record, "ours")
        if kind(record, "ours16"):
            ours16 = kind(record, "ours16")
            mbs = rate(ours16["size"], ours16["median"])
            lines.append([record["layout"], f"{ours16['size'] / 1e6:.0f}", secs(ours16), mbs,
                          "-", "-", "-", "-", "-", "-", "-", "-"] + (["-", "-"] if duck else []))
            if ours16["median"] is not None:
                notes.append(f"- {record['layout']}: {ours16['name']} takes "
                             f"{over(ours16, ours)} times as long as {ours['name']} "
                             f"({secs(ours16)} s and {secs(ours)} s, the same text)")
            else:
                notes.append(f"- {record['layout']}: {ours16['name']}: {ours16['note']}")
            continue
        base = kind(record, "base")
        mbs = rate(ours["size"], ours["median"])
        read = kind(record, "read")
        floor = floor_of(record, 1)
        floor_row = {"median": floor} if floor else None
        line = [record["layout"], f"{ours['size'] / 1e6:.0f}", secs(ours), mbs, secs(base),
                over(base, ours), secs(read), gbs(read), secs(kind(record, "caller")), secs(floor_row),
                over(ours, read),
                f"{over_floor(record):.2f}" if over_floor(record) else over(ours, floor_row)]
        if duck:
            line += [secs(kind(record, "duckn")), over(kind(record, "duckn"), ours)]
        lines.append(line)
    if start:
        parts = [f"{row['name']} {secs(row)} s" for row in start["rows"]]
        notes.append(f"- each DuckDB time includes its start; {start['title']}: {', '.join(parts)}")

    print()
    print("## summary: medians; ratios are the other tool's time over maxelem's, but for "
          "maxelem/read and maxelem/floor: maxelem's over the plain read loop's (bench/read.cpp) "
          "and over the floor, the read loop's time plus the caller's loop's (bench/caller.cpp) "
          "less a process's start, the floor and maxelem/floor as medians over the rounds in "
          "which they took turns")
    widths = [max(len(line[i]) for line in lines) for i in range(len(header))]
    for n, line in enumerate(lines):
        cells = [c.ljust(w) if i == 0 else c.rjust(w) for i, (c, w) in enumerate(zip(line, widths))]
        print("| " + " | ".join(cells) + " |")
        if n == 0:
            print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for note in notes:
        print(note)
    problems = [p for r in records for p in r["problems"]]
    for problem in problems:
        print(f"- PROBLEM: {problem}")
    return 1 if problems else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=["table", "start", "summary", "floor"])
    parser.add_argument("file", nargs="?")
    parser.add_argument("floor_layout", nargs="?")
    parser.add_argument("--title")
    parser.add_argument("--layout")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--turns", type=int, default=21)
    parser.add_argument("--summary")
    parser.add_argument("--json")
    parser.add_argument("--settle")
    parser.add_argument("--row", nargs=4, action="append", default=[],
                        metavar=("KIND", "NAME", "DIR", "COMMAND"))
    opts = parser.parse_args()
    if opts.mode == "summary":
        return summary(opts.file)
    if opts.mode == "floor":
        with open(opts.file, encoding="utf-8") as f:
            records = [json.loads(line) for line in f]
        record = next((r for r in records if r["layout"] == opts.floor_layout and not r["start"]),
                      None)
        floor = floor_of(record, 2) if record else None
        if floor is None:
            return 1
        print(f"{floor:.6f}")
        return 0
    if not (opts.title and opts.summary and opts.json and opts.row):
        parser.error("table and start need --title, --summary, --json and at least one --row")
    table(opts, check=opts.mode == "table")
    return 0


if __name__ == "__main__":
    sys.exit(main())
