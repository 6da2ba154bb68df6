#!/usr/bin/env python3
"""Summarises scripts/bench.sh's result lines ("<figure> <round> <measured> <floor or context>") into one row per
figure: the median of the per-round ratios (or absolute figures) and their spread (lowest to highest round), with
the medians of both sides."""
import statistics
import sys
from collections import defaultdict

# figure: (title, ratio of one round, unit of the sides, scale of the sides, goal text, goal met?)
FIGURES = [
    ("startup", "start-up (program / floor)", lambda a, b: a / b, "ms", 1, "<= 1.10", lambda r: r <= 1.10),
    ("startup-dlls", "  same, floor loading the system DLLs", lambda a, b: a / b, "ms", 1, "<= 1.10",
     lambda r: r <= 1.10),
    # A sanity figure, not a goal to chase: real templates are a few kilobytes, expanded once per run.
    ("expansion", "expansion native, 1 MB template (ms)", lambda a, b: a * 1000, "ms", 1, "< 100 ms",
     lambda r: r < 100),
    ("completion", "completion latency (ms)", lambda a, b: a, "ms", 1, "< 50 ms", lambda r: r < 50),
    ("roundtrip-p50", "round trip while a batch runs, p50 (ms)", lambda a, b: a, "ms", 1, "-", None),
    ("roundtrip-p99", "  same, p99 (ms)", lambda a, b: a, "ms", 1, "< 50 ms", lambda r: r < 50),
    ("roundtrip-max", "  same, max (ms)", lambda a, b: a, "ms", 1, "-", None),
    ("workingset", "peak working set (program / floor)", lambda a, b: a / b, "MiB", 1 / 1048576, "-", None),
    ("workingset-dlls", "  same, floor loading the system DLLs", lambda a, b: a / b, "MiB", 1 / 1048576, "-",
     None),
    ("filesize", "i686 file size (program / floor)", lambda a, b: a / b, "KiB", 1 / 1024, "-", None),
    # The program's own cost per action: the unattended run against its batch run alone by cmd /c.
    ("action-install", "/install 72 (program / batch alone)", lambda a, b: a / b, "ms", 1000, "-", None),
    ("action-install", "  same, program minus batch (ms)", lambda a, b: (a - b) * 1000, "ms", 1000, "-", None),
    ("action-uninstall", "/uninstall 72 (program / batch alone)", lambda a, b: a / b, "ms", 1000, "-", None),
    ("action-uninstall", "  same, program minus batch (ms)", lambda a, b: (a - b) * 1000, "ms", 1000, "-", None),
    # The start-up floor of an action: a windowed program with the installer's load-time libraries that ends
    # at once; beside it, a program that does nothing.
    ("start-imports", "start of a program with its libraries (ms)", lambda a, b: a * 1000, "ms", 1000, "-", None),
    # Each form answers within a second; beside it, a program that does nothing.
    ("status-plain", "/status 72 (ms)", lambda a, b: a * 1000, "ms", 1000, "< 1000", lambda r: r < 1000),
    ("status-version", "/status 72 /version (ms)", lambda a, b: a * 1000, "ms", 1000, "< 1000", lambda r: r < 1000),
    ("status-package", "/status 72 /package (ms)", lambda a, b: a * 1000, "ms", 1000, "< 1000", lambda r: r < 1000),
    ("status-all", "/status all (ms)", lambda a, b: a * 1000, "ms", 1000, "< 1000", lambda r: r < 1000),
    ("status-all-package", "/status all /package (ms)", lambda a, b: a * 1000, "ms", 1000, "< 1000",
     lambda r: r < 1000),
]


def main(path):
    rounds = defaultdict(list)
    with open(path) as results:
        for line in results:
            fields = line.split()
            if len(fields) == 4 and fields[0] != "machine":
                try:
                    rounds[fields[0]].append((float(fields[2]), float(fields[3])))
                except ValueError:
                    pass
    print(f"{'figure':38} {'median':>8} {'spread':>17} {'goal':>8}  sides (medians)")
    for key, title, ratio, unit, scale, goal, met in FIGURES:
        pairs = rounds.get(key)
        if not pairs:
            print(f"{title:38} {'no data':>8}")
            continue
        ratios = [ratio(a, b) for a, b in pairs if a > 0 and b > 0]
        median = statistics.median(ratios)
        spread = f"{min(ratios):.3f}-{max(ratios):.3f}"
        side_a = statistics.median(a for a, _ in pairs) * scale
        side_b = statistics.median(b for _, b in pairs) * scale
        if key == "completion":
            sides = f"batch ran {side_b:.0f} ms (median), n={len(ratios)}"
        elif key == "expansion":
            sides = f"template of {side_b / 1024:.0f} KiB, n={len(ratios)}"
        elif key.startswith("roundtrip"):
            sides = f"completed window {side_b:.2f} ms (median), n={len(ratios)}"
        else:
            sides = f"{side_a:.1f} {unit} vs {side_b:.1f} {unit}, n={len(ratios)}"
        verdict = "" if met is None else ("  met" if met(median) else "  NOT met")
        print(f"{title:38} {median:8.3f} {spread:>17} {goal:>8}{verdict}  {sides}")


if __name__ == "__main__":
    main(sys.argv[1])
