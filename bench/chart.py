#!/usr/bin/python3
"""Draws bench/run's summary as a bar chart: MB/s per layout, one bar per tool, maxelem first.

  chart.py [--runs N] [--note TEXT] SUMMARY OUT.svg
      SUMMARY is the summary.jsonl of a run (build/bench-data/summary.jsonl, or
      windows-summary.jsonl). The caption names this machine and the summary's date, so draw the
      chart where the run was made. NOTE (the compiler, say) and N, hyperfine's runs, go into the
      caption too. Needs matplotlib (Debian package python3-matplotlib).
"""
import argparse
import datetime
import json
import os
import platform
import re
import sys

import matplotlib

matplotlib.use("svg")
import matplotlib.pyplot as plt  # noqa: E402  (after the backend is chosen)


# The rows of the floor's parts, as bench/measure.py names their kinds.
FLOOR = ("read", "caller", "empty")


def tool(name):
    """The tool of a row, without the encoding of the text it read: `maxelem utf-16` is
    `maxelem`, `duckdb utf-16 1 thread` is `duckdb 1 thread`."""
    return re.sub(r" utf-(8|16)\b", "", name)


def bars(records):
    """[(layout, [(tool, MB/s)...])...] from the records of the timed tables, in run order.

    A row that was not timed has no bar, nor have the floor's parts (the plain read loop, the
    caller's loop and a process's start); the floor itself, their sum less the start, has one,
    after maxelem's. In the table of the same text as UTF-8 and UTF-16, the UTF-8 row is left
    out: that text is the `wide` layout's, which has its own group already."""
    groups = []
    for record in records:
        if record["start"]:
            continue
        utf16 = any(row["kind"] == "ours16" for row in record["rows"])
        group = []
        parts = {row["kind"]: row for row in record["rows"] if row["kind"] in FLOOR}
        for row in record["rows"]:
            if utf16 and row["kind"] == "ours":
                continue
            if row["kind"] in FLOOR:  # the floor's parts, not tools that do the job
                continue
            if row["median"]:
                group.append((tool(row["name"]), row["size"] / row["median"] / 1e6))
            if row["kind"] == "ours" and len(parts) == len(FLOOR) and \
                    all(part["median"] for part in parts.values()):
                floor = (parts["read"]["median"] + parts["caller"]["median"]
                         - parts["empty"]["median"])
                group.append(("floor: read loop + caller's loop", row["size"] / floor / 1e6))
        groups.append((record["layout"], group))
    return groups


def machine():
    model = ""
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as f:
            model = next((line.split(":", 1)[1].strip() for line in f
                          if line.startswith("model name")), "")
    except OSError:
        pass
    system = platform.system()
    try:
        with open("/etc/os-release", encoding="utf-8") as f:
            system = next((line.split("=", 1)[1].strip().strip('"') for line in f
                           if line.startswith("PRETTY_NAME=")), system)
    except OSError:
        pass
    parts = [platform.machine(), f"{os.cpu_count()} cores"] + ([model] if model else [])
    return ", ".join(parts) + f", {system}"


def draw(groups, caption, out):
    tools = []  # every tool in the order met, so maxelem (each table's first row) comes first
    for _, group in groups:
        for name, _ in group:
            if name not in tools:
                tools.append(name)
    colours = {name: plt.get_cmap("tab10")(i % 10) for i, name in enumerate(tools)}
    height = 0.8
    rows = sum(max(len(g), 1) + 1 for _, g in groups)
    fig, ax = plt.subplots(figsize=(10, 1.2 + 0.19 * rows))
    ticks = []
    y = 0.0
    top = max((rate for _, g in groups for _, rate in g), default=1.0)
    for layout, group in groups:
        start = y
        for name, rate in group:
            ax.barh(y, rate, height=height, color=colours[name],
                    label=name if name not in ax.get_legend_handles_labels()[1] else None)
            ax.text(rate + top * 0.005, y, f"{rate:.0f}", va="center", fontsize=8)
            y += 1
        ticks.append(((start + y - 1) / 2 if group else start, layout))
        y += 1 if group else 2  # a gap between layouts
    ax.set_yticks([t for t, _ in ticks], [name for _, name in ticks])
    ax.set_ylim(y - 1 - height / 2 - 0.2, -height / 2 - 0.2)  # first layout and tool on top
    ax.set_xlim(0, top * 1.1)
    ax.set_xlabel("MB/s of input text (higher is faster)")
    ax.grid(axis="x", alpha=0.3)
    ax.set_axisbelow(True)
    ax.legend(loc="upper left", bbox_to_anchor=(1.01, 1), fontsize=8, frameon=False)
    ax.set_title("maxelem and other tools, MB/s per input layout")
    fig.text(0.01, 0.01, caption, fontsize=7, va="bottom", wrap=True)
    fig.tight_layout(rect=(0, 0.6 / fig.get_figheight(), 1, 1))
    # Text stays text, and no date or random ids, so the same data gives the same file.
    plt.rcParams["svg.hashsalt"] = "maxelem"
    fig.savefig(out, format="svg", metadata={"Date": None})


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("summary")
    parser.add_argument("out")
    parser.add_argument("--runs", type=int)
    parser.add_argument("--note", default="")
    opts = parser.parse_args()
    plt.rcParams["svg.fonttype"] = "none"
    with open(opts.summary, encoding="utf-8") as f:
        records = [json.loads(line) for line in f]
    groups = bars(records)
    if not any(group for _, group in groups):
        sys.exit(f"chart.py: no timed rows in {opts.summary}")
    when = datetime.date.fromtimestamp(os.path.getmtime(opts.summary)).isoformat()
    sizes = sorted({row["size"] for r in records if not r["start"] for row in r["rows"]})
    size = f"{sizes[0] / 1e6:.0f} MB" if len(sizes) == 1 else \
        f"{sizes[0] / 1e6:.0f} to {sizes[-1] / 1e6:.0f} MB"
    parts = [f"Measured {when} on {machine()}"] + ([opts.note] if opts.note else [])
    parts.append(f"{size} per file, page-cached; medians"
                 + (f" of {opts.runs} hyperfine runs" if opts.runs else "")
                 + ". No bar: the tool was not run on that layout, or could not read it.")
    draw(groups, "; ".join(parts), opts.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
