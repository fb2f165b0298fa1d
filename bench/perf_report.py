#!/usr/bin/env python3
"""perf_report.py -- medians of interleaved before/after runs of intro_bench, as a Markdown table
and as a bar chart of the per-layer costs (through gnuplot).

Input: CSV lines "before|after,RUN,<intro_bench --benchmark_format=csv line>".
  python3 bench/perf_report.py bench.csv [chart.png]
"""
import csv
import os
import re
import shutil
import statistics
import subprocess
import sys

LAYERS = ["clear", "stars", "ring", "bands", "copper", "pages", "logo", "scroller", "signature", "fade"]


def load(path):
    times = {}
    labels = {}
    with open(path, newline="") as f:
        for row in csv.reader(f):
            version, name, cpu, unit, label = row[0], row[2], float(row[5]), row[6], row[9]
            scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[unit]
            times.setdefault((name, version), []).append(cpu * scale)
            labels[name] = label
    return times, labels


def print_side_files(folder):
    """The start-up and Xvfb figures of before_after.sh beside bench.csv: medians and spreads."""
    figures = [("startup.txt", "start-up, introtool show --frames 17 (ms)", r"^(before|after) ([0-9.]+)$"),
               ("xvfb.txt", "intro under Xvfb, share of one core (%)", r"^(before|after) run \d+: ([0-9.]+) %")]
    for name, title, pattern in figures:
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            continue
        values = {"before": [], "after": []}
        with open(path) as f:
            for line in f:
                match = re.match(pattern, line.strip())
                if match:
                    values[match.group(1)].append(float(match.group(2)))
        if values["before"] and values["after"]:
            b, a = statistics.median(values["before"]), statistics.median(values["after"])
            print(f"{title}: before {b:.2f} ({min(values['before']):.2f}–{max(values['before']):.2f}), "
                  f"after {a:.2f} ({min(values['after']):.2f}–{max(values['after']):.2f}), "
                  f"after / before {a / b:.2f}, {len(values['after'])} each")


def main():
    times, labels = load(sys.argv[1])
    names = sorted({name for name, _ in times}, key=lambda n: (n.split("/")[0], int(n.split("/")[1]) if "/" in n else 0))
    print("| benchmark | before (µs) | after (µs) | after / before | runs |")
    print("|---|---:|---:|---:|---:|")
    medians = {}
    for name in names:
        before = times.get((name, "before"), [])
        after = times.get((name, "after"), [])
        if not before or not after:
            continue
        b, a = statistics.median(before), statistics.median(after)
        medians[name] = (b, a)
        title = name + (f" ({labels[name]})" if labels[name] else "")
        spread = f"{min(after):.0f}–{max(after):.0f}"
        print(f"| {title} | {b:.0f} | {a:.0f} ({spread}) | {a / b:.2f} | {len(after)} |")
    print_side_files(os.path.dirname(os.path.abspath(sys.argv[1])))
    if len(sys.argv) < 3:
        return
    rows = []
    for i, layer in enumerate(LAYERS):
        key = f"BM_ShowLayer/{i}"
        if key in medians:
            rows.append((layer, *medians[key]))
    data = "\n".join(f'"{layer}" {b:.1f} {a:.1f}' for layer, b, a in rows)
    script = f"""
set terminal png size 900,480 font ",11"
set output "{sys.argv[2]}"
set title "Cost of each layer of the exit-fade frame alone (median CPU time, µs)"
set style data histograms
set style histogram clustered gap 1
set style fill solid 0.85 border -1
set boxwidth 0.9
set ylabel "µs per frame"
set grid ytics
set key top left
set xtics nomirror
plot "-" using 2:xtic(1) title "before" lc rgb "#c0504d", "" using 3 title "after" lc rgb "#4f81bd"
{data}
e
{data}
e
"""
    if shutil.which("gnuplot") is None:
        sys.exit("perf_report: the chart needs gnuplot (apt-get install gnuplot-nox); the table is above")
    subprocess.run(["gnuplot"], input=script.encode(), check=True)


if __name__ == "__main__":
    main()
