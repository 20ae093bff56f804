#!/usr/bin/env python3
"""Turns the benchmark driver's records (one JSON object a line) into the Markdown tables of
bench/RESULTS.md: the figures of each program side by side, each as a ratio to less, the
targets for the viewer's builds, where the viewer's bytes go, and what curses alone takes.

    python3 bench/tables.py RECORDS
"""
import json
import statistics
import sys

LIMIT_SLACK = 1.1  # a byte figure within 1.1 times the fewest bytes meets its target


def number(value, decimals):
    """The value as the tables show it: thousands separated when whole, a dash when absent."""
    if value is None:
        return "—"
    if decimals == 0:
        return f"{value:,.0f}"
    return f"{value:.{decimals}f}"


def total(mix):
    return None if mix is None else sum(mix.values())


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def minimum(values):
    values = [v for v in values if v is not None]
    return min(values) if values else None


def read_records(path):
    with open(path, encoding="utf-8") as f:
        return [json.loads(line) for line in f if line.strip()]


def main(path):
    records = read_records(path)
    setup = next(r for r in records if r["record"] == "setup")
    programs = [r for r in records if r["record"] == "program"]
    names = [p["name"] for p in programs]
    viewers = [p["name"] for p in programs if p["viewer"]]
    limits = {r["screen"]: r["bytes"] for r in records if r["record"] == "limit"}
    runs = {n: [r for r in records if r["record"] == "run" and r["program"] == n] for n in names}
    instructions = {n: [r["count"] for r in records
                        if r["record"] == "instructions" and r["program"] == n] for n in names}
    floors = [r for r in records if r["record"] == "floor"]

    def field(pick, reduce):
        return [reduce([pick(r) for r in runs[n]]) for n in names]

    rows = [
        ("time to first screen, median", field(lambda r: r["first_screen_ms"], median), 2, " ms", None),
        ("time to first screen, minimum", field(lambda r: r["first_screen_ms"], minimum), 2, " ms", None),
        ("CPU time to first screen, median", field(lambda r: r["cpu_ms"], median), 2, " ms", "less"),
        ("CPU time to first screen, minimum", field(lambda r: r["cpu_ms"], minimum), 2, " ms", "less"),
        ("bytes for the first screen", field(lambda r: total(r["first_screen"]), median), 0, "",
         total(limits["first screen"])),
        ("bytes per one-line scroll", field(lambda r: total(r["per_scroll"]), median), 1, "",
         total(limits["one-line scroll"])),
        ("bytes per 10-line jump", field(lambda r: total(r["per_jump"]), median), 1, "",
         total(limits["10-line jump"])),
        ("peak resident memory, median", field(lambda r: r["peak_rss_mib"], median), 2, " MiB", "less"),
        ("instructions, start to first screen and quit", [minimum(instructions[n]) for n in names], 0, "",
         "less"),
    ]
    less = names.index("less")

    def target_text(values, target):
        if target is None:
            return "—"
        if target == "less":
            goal, text = values[less], "≤ less"
        else:
            goal = target * LIMIT_SLACK
            text = f"≤ {number(goal, 0)} ({LIMIT_SLACK}× limit {number(target, 0)})"
        verdicts = []
        for v in viewers:
            ours = values[names.index(v)]
            met = ours is not None and goal is not None and ours <= goal
            verdicts.append(f"{v}: {'met' if met else 'missed'}")
        return text + "; " + ", ".join(verdicts)

    out = ["| figure | " + " | ".join(names) + " | target |",
           "|---|" + "---:|" * len(names) + "---|"]
    for figure, values, decimals, unit, target in rows:
        base = values[less]
        cells = []
        for v in values:
            cell = number(v, decimals) + (unit if v is not None else "")
            if v is not None and base:
                cell += f" ({v / base:.2f}×)"
            cells.append(cell)
        out.append(f"| {figure} | " + " | ".join(cells) + f" | {target_text(values, target)} |")

    out.append("")
    out.append(f"{setup['repeats']} runs of each program, turns interleaved; "
               f"{setup['callgrind_repeats']} callgrind runs of each (the table shows the fewest "
               f"instructions). Page: {setup['page_lines']} distinct lines of 1 to {setup['max_line']} "
               f"characters, {setup['page_bytes']} bytes. Terminal: {setup['cols']}x{setup['rows']}, "
               f"TERM={setup['term']}, LANG=LC_ALL={setup['locale']}.")
    out.append("")
    out.append("Commands (in a directory holding help/bench.ifo and bench.txt; keys: one-line "
               "scroll, ten-line jump, quit):")
    out.append("")
    for p in programs:
        out.append(f"- {p['name']}: `{p['command']}`; {p['keys']}")

    # Byte and instruction counts should not vary between runs; say so if they did.
    varied = []
    for n in names:
        counts = {
            "bytes for the first screen": ([total(r["first_screen"]) for r in runs[n]], 0),
            "bytes per one-line scroll": ([total(r["per_scroll"]) for r in runs[n]], 1),
            "bytes per 10-line jump": ([total(r["per_jump"]) for r in runs[n]], 1),
            "instructions": (instructions[n], 0),
        }
        for what, (values, decimals) in counts.items():
            values = [v for v in values if v is not None]
            if values and min(values) != max(values):
                varied.append(f"- {n}: {what} ranged from {number(min(values), decimals)} to "
                              f"{number(max(values), decimals)}")
    if varied:
        out += ["", "Counts that varied between runs:", ""] + varied

    out += ["", "Where the bytes go (the viewer, each build apart where they differ, and the fewest "
            "bytes for the same screens):", "",
            "| screen | text | colour and attributes | cursor and scrolling | other | total |",
            "|---|---:|---:|---:|---:|---:|"]

    def mix_row(what, mix):
        values = [mix["text"], mix["colour"], mix["cursor"], mix["other"], total(mix)]
        out.append(f"| {what} | " + " | ".join(number(v, 1) for v in values) + " |")

    for screen, key in (("first screen", "first_screen"), ("one-line scroll", "per_scroll"),
                        ("10-line jump", "per_jump")):
        mixes = {v: runs[v][0][key] for v in viewers if runs[v]}
        if len({json.dumps(m, sort_keys=True) for m in mixes.values()}) == 1:
            mix_row(f"{screen}, tarvelhelp", next(iter(mixes.values())))
        else:
            for v, mix in mixes.items():
                mix_row(f"{screen}, {v}", mix)
        mix_row(f"{screen}, fewest", limits[screen])

    if floors:
        out += ["", "Instructions under curses alone (bench/curses_floor: the viewer's curses calls "
                "and nothing else, linked as each build links the viewer):", "",
                "| build | curses start-up and end | start, first screen and quit |",
                "|---|---:|---:|"]
        for f in floors:
            out.append(f"| {f['build']} | {number(f['startup'], 0)} | {number(f['first_screen'], 0)} |")
    print("\n".join(out))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: tables.py RECORDS")
    main(sys.argv[1])
