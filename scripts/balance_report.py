#!/usr/bin/python3
"""Turns the play logs of a balance run (scripts/balance.sh) into a report.

    balance_report.py OUT [--rounds N] LABEL=CONTENT [LABEL=CONTENT]

Reads OUT/logs/LABEL/seed-N.jsonl (the game's --play-log) and seed-N.status, and writes into
OUT: events.csv (every event of every run), runs.csv (one line a run), money_over_time.png,
waits.png, level_lengths.png and summary.md. The events that pace a level are its start, each
purchase and its clearing; a wait is the time between two of them. The per-level figures are
those of the first round; with --rounds N (the bot presses Play again) summary.md also has a
table per round up to N and rounds.png the lengths and worst waits of every round.
"""
import csv
import json
import statistics
import sys
from pathlib import Path

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

PACING = ("level_start", "purchase", "level_cleared")
SIZES = ("Tiny", "Small", "Normal", "Large", "VeryLarge", "ExtremeLarge")
OTHER_SOURCES = ("flame", "mother", "child")
UPGRADES = ("Squad", "Strength", "Speed")
WAIT_LIMIT = 60.0
COLOURS = ("tab:blue", "tab:orange")


def read_runs(out, label):
    """Each run of a variant: seed, exit status and its events (dicts, in log order)."""
    runs = []
    for status_file in sorted(Path(out, "logs", label).glob("seed-*.status"), key=lambda p: int(p.stem[5:])):
        seed = int(status_file.stem[5:])
        log = status_file.with_suffix(".jsonl")
        events = [json.loads(line) for line in log.read_text().splitlines() if line.strip()] if log.exists() else []
        runs.append({"seed": seed, "status": int(status_file.read_text()), "events": events})
    return runs


def split_levels(events):
    """The events of each visit to a level: {(round, level): [events from its start on]}; the
    first visit in each round (a log from before rounds is all round 1)."""
    levels, current = {}, None
    for e in events:
        if e["event"] == "level_start":
            key = (e.get("round", 1), e["level"])
            current = key if key not in levels else None
            if current is not None:
                levels[current] = []
        if current is not None and e["event"] != "end":
            levels[current].append(e)
    return levels


def level_figures(visit):
    start = visit[0]["t"]
    marks = [e["t"] for e in visit if e["event"] in PACING]
    purchases = [e for e in visit if e["event"] == "purchase"]
    cleared = next((e for e in visit if e["event"] == "level_cleared"), None)
    if cleared:  # after the clearing only the finale runs: nothing more to wait for
        marks = [t for t in marks if t <= cleared["t"]]
    earned = {s: 0.0 for s in SIZES + OTHER_SOURCES + ("reward", "offline")}
    for e in visit:
        if e["event"] == "payout":
            earned[e["source"]] = earned.get(e["source"], 0.0) + e["amount"]
        elif e["event"] in ("reward", "offline"):
            earned[e["event"]] += e["amount"]
    spent = {u: sum(e["price"] for e in purchases if e["upgrade"] == u) for u in UPGRADES}
    return {
        "first_purchase": purchases[0]["t"] - start if purchases else None,
        "waits": [b - a for a, b in zip(marks, marks[1:])],
        "length": cleared["in_level"] if cleared else None,
        "purchases": len(purchases),
        "earned": earned,
        "spent": spent,
        "curve": [(e["t"] - start, e["balance"], e["event"] == "purchase") for e in visit if "balance" in e],
    }


def fmt(value, unit=" s"):
    return "–" if value is None else f"{value:.0f}{unit}"


def median(values):
    return statistics.median(values) if values else None


def worst(values):
    return max(values) if values else None


def mean(values):
    return statistics.fmean(values) if values else 0.0


def write_csvs(out, variants):
    with open(Path(out, "events.csv"), "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(["variant", "seed", "t", "round", "level", "t_in_level", "event", "source", "amount", "price",
                    "upgrade_level", "balance"])
        for label, runs in variants.items():
            for run in runs:
                start, in_round = None, 1
                for e in run["events"]:
                    if e["event"] == "level_start":
                        start, in_round = e["t"], e.get("round", 1)
                    source = e.get("source", e.get("upgrade", e.get("kind", "")))
                    w.writerow([label, run["seed"], e["t"], in_round, e["level"], "" if start is None else round(e["t"] - start, 3),
                                e["event"], source, e.get("amount", ""), e.get("price", ""), e.get("upgrade_level", ""),
                                e.get("balance", "")])
    with open(Path(out, "runs.csv"), "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(["variant", "seed", "status", "levels_cleared", "game_length", "end_balance"])
        for label, runs in variants.items():
            for run in runs:
                w.writerow([label, run["seed"], run["status"], len(run["cleared"]), run["game_length"] or "",
                            run["events"][-1].get("balance", "") if run["events"] else ""])


def plot_money(out, variants, levels):
    fig, axes = plt.subplots(1, len(levels), figsize=(5 * len(levels), 4), squeeze=False)
    for ax, level in zip(axes[0], levels):
        for (label, runs), colour in zip(variants.items(), COLOURS):
            first = True
            for run in runs:
                fig_ = run["levels"].get(level)
                if not fig_:
                    continue
                t, money, bought = zip(*fig_["curve"])
                ax.step(t, money, where="post", color=colour, alpha=0.25, lw=0.8, label=label if first else None)
                ax.plot([x for x, b in zip(t, bought) if b], [m for m, b in zip(money, bought) if b], "v",
                        color=colour, ms=3, alpha=0.5)
                first = False
        ax.set_title(f"level {level}: money (▼ purchase)")
        ax.set_xlabel("seconds in the level")
        ax.set_ylabel("balance")
        ax.legend(loc="upper left", fontsize=8)
    fig.tight_layout()
    fig.savefig(Path(out, "money_over_time.png"), dpi=90)
    plt.close(fig)


def plot_waits(out, variants, levels):
    fig, axes = plt.subplots(1, len(levels), figsize=(5 * len(levels), 3.5), squeeze=False)
    for ax, level in zip(axes[0], levels):
        groups = [[w for run in runs if level in run["levels"] for w in run["levels"][level]["waits"]] for runs in variants.values()]
        top = max([WAIT_LIMIT] + [max(g) for g in groups if g]) + 10
        bins = [b * 5 for b in range(int(top // 5) + 2)]
        ax.hist(groups, bins=bins, label=list(variants), color=COLOURS[: len(groups)])
        ax.axvline(WAIT_LIMIT, color="tab:red", ls="--", lw=1)
        ax.set_title(f"level {level}: waits between events (dashed: 60 s)")
        ax.set_xlabel("seconds (start, purchases, cleared)")
        ax.set_ylabel("waits")
        ax.legend(fontsize=8)
    fig.tight_layout()
    fig.savefig(Path(out, "waits.png"), dpi=90)
    plt.close(fig)


def plot_lengths(out, variants, levels):
    fig, ax = plt.subplots(figsize=(2 + 2 * len(levels) * len(variants), 3.5))
    data, names, colours = [], [], []
    for level in levels:
        for (label, runs), colour in zip(variants.items(), COLOURS):
            data.append([run["levels"][level]["length"] for run in runs if run["levels"].get(level, {}).get("length")])
            names.append(f"L{level} {label}" if len(variants) > 1 else f"level {level}")
            colours.append(colour)
    for i, (values, colour) in enumerate(zip(data, colours)):
        ax.plot([i + 1 + 0.15 * ((j % 7) - 3) / 3 for j in range(len(values))], values, ".", color=colour, alpha=0.5)
    shown = [i for i, d in enumerate(data) if d]  # a level no run cleared gets no box
    if shown:
        ax.boxplot([data[i] for i in shown], positions=[i + 1 for i in shown], widths=0.5)
    ax.set_xticks(range(1, len(names) + 1), names)
    ax.set_xlim(0.5, len(names) + 0.5)
    for minutes in (3, 10):  # the band a level's length is tuned to
        ax.axhline(minutes * 60, color="tab:red", ls="--", lw=1)
    ax.set_ylim(0, max([660] + [max(d) + 30 for d in data if d]))
    ax.set_ylabel("seconds to clear")
    ax.set_title("level lengths across runs (dashed: 3 and 10 minutes)")
    fig.tight_layout()
    fig.savefig(Path(out, "level_lengths.png"), dpi=90)
    plt.close(fig)


def plot_rounds(out, variants, levels, rounds):
    """Per level, across rounds: the median length (band: shortest to longest) and the worst wait."""
    fig, (left, right) = plt.subplots(1, 2, figsize=(11, 4))
    styles = ("-", "--", ":")
    for (label, runs), colour in zip(variants.items(), COLOURS):
        for level, style in zip(levels, styles * 3):
            xs, mid, low, high, worst_wait = [], [], [], [], []
            for r in range(1, rounds + 1):
                figs = [run["rounds"][(r, level)] for run in runs if (r, level) in run["rounds"]]
                lengths = [f["length"] for f in figs if f["length"]]
                if not lengths:
                    continue
                xs.append(r)
                mid.append(median(lengths))
                low.append(min(lengths))
                high.append(max(lengths))
                worst_wait.append(worst([w for f in figs for w in f["waits"]]) or 0)
            name = f"level {level}" + (f" {label}" if len(variants) > 1 else "")
            left.plot(xs, mid, style, marker="o", ms=3, color=colour, label=name)
            left.fill_between(xs, low, high, color=colour, alpha=0.12)
            right.plot(xs, worst_wait, style, marker="o", ms=3, color=colour, label=name)
    for minutes in (2, 10):
        left.axhline(minutes * 60, color="tab:red", ls="--", lw=1)
    right.axhline(WAIT_LIMIT, color="tab:red", ls="--", lw=1)
    left.set_ylim(0, 660)
    right.set_ylim(0, max(90, right.get_ylim()[1]))
    left.set_title("level length by round (band: shortest–longest; dashed: 2 and 10 min)")
    right.set_title("worst wait between events by round (dashed: 60 s)")
    for ax in (left, right):
        ax.set_xlabel("round")
        ax.set_ylabel("seconds")
        ax.set_xticks(range(1, rounds + 1))
        ax.legend(fontsize=8)
    fig.tight_layout()
    fig.savefig(Path(out, "rounds.png"), dpi=90)
    plt.close(fig)


def round_table(variants, levels, rounds):
    """Markdown lines: per round, each level's median length and worst wait."""
    lines = ["", f"Rounds 1 to {rounds} (Play again after each; length median / worst wait):", ""]
    cols = [(level, label) for level in levels for label in variants]
    lines.append("| round | " + " | ".join(f"level {lv}" + (f" {lb}" if len(variants) > 1 else "") for lv, lb in cols) +
                 " | purchases | runs in it |")
    lines.append("|---|" + "---|" * (len(cols) + 2))
    for r in range(1, rounds + 1):
        cells, buys, reached = [], [], 0
        for level, label in cols:
            figs = [run["rounds"][(r, level)] for run in variants[label] if (r, level) in run["rounds"]]
            lengths = [f["length"] for f in figs if f["length"]]
            cells.append("–" if not lengths else f"{median(lengths):.0f} / {worst([w for f in figs for w in f['waits']]):.0f} s")
            buys += [f["purchases"] for f in figs]
        for runs in variants.values():
            reached += sum(1 for run in runs if (r, levels[0]) in run["rounds"])
        lines.append(f"| {r} | " + " | ".join(cells) + f" | {sum(buys) / max(1, reached):.0f} | {reached} |")
    return lines


def summary(out, variants, contents, levels, rounds=1):
    cols = [(level, label) for level in levels for label in variants]
    head = [f"level {lv}" + (f" {lb}" if len(variants) > 1 else "") for lv, lb in cols]

    def per_level(label, level):
        return [run["levels"][level] for run in variants[label] if level in run["levels"]]

    def row(name, value):
        return f"| {name} | " + " | ".join(value(per_level(lb, lv)) for lv, lb in cols) + " |"

    lines = ["# Balance report", ""]
    for label, runs in variants.items():
        failed = sum(1 for r in runs if r["status"] != 0)
        lines.append(f"- `{label}`: {contents[label]}, {len(runs)} runs" + (f", **{failed} failed**" if failed else ""))
    if not levels:
        lines += ["", "No run reached a level."]
        Path(out, "summary.md").write_text("\n".join(lines + [""]))
        return
    lines += ["", "| | " + " | ".join(head) + " |", "|---|" + "---|" * len(cols)]
    lines.append(row("runs that cleared it", lambda fs: f"{sum(1 for f in fs if f['length'])}/{len(fs)}"))
    lines.append(row("length (median)", lambda fs: fmt(median([f["length"] for f in fs if f["length"]]))))
    lines.append(row("length (shortest–longest)", lambda fs: "–" if not any(f["length"] for f in fs) else
                     f"{min(f['length'] for f in fs if f['length']):.0f}–{max(f['length'] for f in fs if f['length']):.0f} s"))
    lines.append(row("first purchase after (median)", lambda fs: fmt(median([f["first_purchase"] for f in fs if f["first_purchase"] is not None]))))
    lines.append(row("wait between events (median)", lambda fs: fmt(median([w for f in fs for w in f["waits"]]))))
    lines.append(row("wait between events (worst)", lambda fs: fmt(worst([w for f in fs for w in f["waits"]]))))
    lines.append(row(f"waits over {WAIT_LIMIT:.0f} s per run", lambda fs: f"{mean([sum(w > WAIT_LIMIT for w in f['waits']) for f in fs]):.1f}"))
    lines.append(row("purchases per run", lambda fs: f"{mean([f['purchases'] for f in fs]):.1f}"))
    lines.append(f"| **earned per run, by source** |" + " |" * len(cols))
    for source in SIZES + OTHER_SOURCES + ("reward", "offline"):
        name = f"delivery: {source}" if source in SIZES else source
        lines.append(row(name, lambda fs, s=source: f"{mean([f['earned'][s] for f in fs]):.0f}"))
    lines.append(f"| **spent per run** |" + " |" * len(cols))
    for upgrade in UPGRADES:
        lines.append(row(upgrade, lambda fs, u=upgrade: f"{mean([f['spent'][u] for f in fs]):.0f}"))
    lines += ["", "Whole game (start to the last level cleared):", ""]
    for label, runs in variants.items():
        lengths = [r["game_length"] for r in runs if r["game_length"]]
        if lengths:
            lines.append(f"- `{label}`: median {median(lengths):.0f} s ({min(lengths):.0f}–{max(lengths):.0f} s), "
                         f"{len(lengths)}/{len(runs)} runs finished")
        else:
            lines.append(f"- `{label}`: no run cleared level {levels[-1] if levels else '?'}")
    if rounds > 1:
        lines += round_table(variants, levels, rounds) + ["", "![rounds](rounds.png)"]
    lines += ["", "![money over time](money_over_time.png)", "", "![waits between events](waits.png)", "",
              "![level lengths](level_lengths.png)", "",
              "Data: `events.csv` (every event of every run), `runs.csv` (one line a run), `logs/` (the play logs).", ""]
    Path(out, "summary.md").write_text("\n".join(lines))


def main(argv):
    rounds = 1
    if len(argv) >= 3 and argv[1] == "--rounds" and argv[2].isdigit() and int(argv[2]) >= 1:
        rounds = int(argv[2])
        argv = argv[:1] + argv[3:]
    if len(argv) < 2 or any("=" not in a for a in argv[1:]):
        sys.exit("usage: balance_report.py OUT [--rounds N] LABEL=CONTENT [LABEL=CONTENT]")
    out = argv[0]
    contents = dict(a.split("=", 1) for a in argv[1:])
    variants = {label: read_runs(out, label) for label in contents}
    levels = set()
    for runs in variants.values():
        for run in runs:
            run["rounds"] = {key: level_figures(visit) for key, visit in split_levels(run["events"]).items()
                             if key[0] <= rounds}
            run["levels"] = {lv: figs for (r, lv), figs in run["rounds"].items() if r == 1}
            run["cleared"] = [lv for lv, f in run["levels"].items() if f["length"]]
            levels.update(run["levels"])
    levels = sorted(levels)
    for runs in variants.values():
        for run in runs:
            last = next((e for e in run["events"] if e["event"] == "level_cleared" and levels and e["level"] == levels[-1]), None)  # round 1's
            run["game_length"] = last["t"] if last else None
    write_csvs(out, variants)
    if levels:
        plot_money(out, variants, levels)
        plot_waits(out, variants, levels)
        plot_lengths(out, variants, levels)
        if rounds > 1:
            plot_rounds(out, variants, levels, rounds)
    summary(out, variants, contents, levels, rounds)


if __name__ == "__main__":
    main(sys.argv[1:])
