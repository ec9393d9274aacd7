#!/usr/bin/env python3
"""Kills the real game binary at random moments of a scripted workshop run and checks its store.

Each run starts the binary on a copy of a store (or on no store at all), sends it SIGKILL after a
random delay, then checks the file it left: SQLite's full integrity check passes, the stored
entries equal the state at the end of some frame of the run (or the state before it started),
and the next start of the game reads the same entries without a warning.

The frame states come from a reference run of the same script that prints the stored entries
after every command; each input command of the console runs exactly one frame.
"""
import argparse
import json
import os
import random
import shutil
import signal
import sqlite3
import struct
import subprocess
import sys
import tempfile
import time

KINDS = {0: "int", 1: "float", 2: "text"}


def workshop_script(rng, changes):
    """A run through the workshop's tabs: every change command stores one or more entries."""
    lines = ["tap bntEditar"]
    tabs = {
        "Suspensao": lambda: "slide %s %.3f" % (
            rng.choice(["SetFrontSuspension", "SetRearSuspension"]), rng.uniform(0.05, 0.5)),
        "Cambagem": lambda: "slide %s %.2f" % (rng.choice(["SetFrontCambers", "SetRearCambers"]), rng.uniform(-10, 10)),
        "Pintura": lambda: "pick ColorPickerCarro %.3f %.3f %.3f 1" % (rng.random(), rng.random(), rng.random()),
        "Motor": lambda: rng.choice(["tap SetTracao1", "tap SetTracao2", "tap SetTracao3",
                                     "tap InstalarTurboOn", "tap InstalarTurboOff"]),
    }
    tab_of = {"Cambagem": "Suspensao"}
    current = None
    for _ in range(changes):
        topic = rng.choice(list(tabs))
        tab = tab_of.get(topic, topic)
        if tab != current:
            lines.append("tap " + tab)
            current = tab
        lines.append(tabs[topic]())
    return lines


def norm(kind, value):
    """One entry's value in a form both readers agree on: floats by their 32-bit pattern."""
    if kind == "float":
        return "nan" if value is None or value != value else struct.pack("<f", value).hex()
    return value


def state_from_console(lines):
    out = {}
    for line in lines:
        entry = json.loads(line)
        out[entry["key"]] = (entry["kind"], norm(entry["kind"], entry.get("value")))
    return out


def state_from_disk(path):
    """The entries of the file at `path` and its integrity check verdict; {} when there is no file."""
    if not os.path.exists(path):
        return {}, "ok"
    db = sqlite3.connect(path)
    try:
        verdict = db.execute("PRAGMA integrity_check").fetchone()[0]
        rows = db.execute("SELECT key, kind, value FROM prefs").fetchall() if verdict == "ok" else []
    except sqlite3.DatabaseError as e:
        return {}, "error: %s" % e
    finally:
        db.close()
    out = {}
    for key, kind, value in rows:
        kind = KINDS.get(kind, str(kind))
        if isinstance(value, bytes):
            value = value.decode("utf-8", "surrogateescape")
        out[key.decode("utf-8", "surrogateescape")] = (kind, norm(kind, value))
    return out, verdict


def freeze(state):
    return frozenset(state.items())


def run_console(binary, store, script_path, timeout=60):
    done = subprocess.run([binary, "--prefs", store, "--script", script_path], capture_output=True, text=True,
                          timeout=timeout)
    return done


def reference_states(binary, work, lines, base):
    """The stored state at the end of every frame of the run, and the state before it."""
    store = os.path.join(work, "reference.sqlite3")
    for f in os.listdir(work):
        if f.startswith("reference.sqlite3"):
            os.remove(os.path.join(work, f))
    if base:
        shutil.copy(base, store)
    before, _ = state_from_disk(base) if base else ({}, "ok")
    script = os.path.join(work, "reference.txt")
    with open(script, "w") as f:
        f.write("prefs\n")
        for line in lines:
            f.write(line + "\nscene\nprefs\n")  # `scene` prints the scene's name: a line between states
    done = run_console(binary, store, script)
    if done.returncode != 0:
        sys.exit("kill_harness: the reference run failed (%d):\n%s" % (done.returncode, done.stdout[-2000:]))
    states = [freeze(before)]
    chunk = []
    for line in done.stdout.splitlines():
        if line.startswith('{"') and '"key"' in line:
            chunk.append(line)
        elif line == "Menu":
            states.append(freeze(state_from_console(chunk)))
            chunk = []
    states.append(freeze(state_from_console(chunk)))
    return states


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True, help="the slammed console binary")
    parser.add_argument("--kills", type=int, default=200, help="number of killed runs (default 200)")
    parser.add_argument("--changes", type=int, default=2000, help="workshop changes per run (default 2000)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--fresh-share", type=float, default=0.25, help="share of runs started with no store")
    args = parser.parse_args()

    rng = random.Random(args.seed)
    work = tempfile.mkdtemp(prefix="slammed-kill-")
    try:
        lines = workshop_script(rng, args.changes)
        script = os.path.join(work, "run.txt")
        with open(script, "w") as f:
            f.write("\n".join(lines) + "\n")

        # An existing store: what a player's earlier sessions left.
        base = os.path.join(work, "base.sqlite3")
        warm = os.path.join(work, "warm.txt")
        with open(warm, "w") as f:
            f.write("\n".join(workshop_script(random.Random(args.seed + 1), 40)) + "\n")
        if run_console(args.binary, base, warm).returncode != 0:
            sys.exit("kill_harness: the run that makes the existing store failed")

        reference_order = {"existing": reference_states(args.binary, work, lines, base),
                           "fresh": reference_states(args.binary, work, lines, None)}
        allowed = {mode: set(states) for mode, states in reference_order.items()}

        # How long a whole run takes, so the kills spread over all of it, start-up included.
        started = time.monotonic()
        for _ in range(3):
            shutil.copy(base, os.path.join(work, "timing.sqlite3"))
            run_console(args.binary, os.path.join(work, "timing.sqlite3"), script)
        span = (time.monotonic() - started) / 3

        figures = {"kills": 0, "ended_before_kill": 0, "integrity_failures": 0, "state_mismatches": 0,
                   "next_start_problems": 0, "fresh_runs": 0, "existing_runs": 0, "empty_after_fresh_kill": 0}
        frames_reached = []
        failures = []
        run = 0
        while figures["kills"] < args.kills:
            run += 1
            mode = "fresh" if rng.random() < args.fresh_share else "existing"
            rundir = os.path.join(work, "run%d" % run)
            os.mkdir(rundir)
            store = os.path.join(rundir, "prefs.sqlite3")
            if mode == "existing":
                shutil.copy(base, store)
            delay = rng.uniform(0, span)
            proc = subprocess.Popen([args.binary, "--prefs", store, "--script", script],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(delay)
            if proc.poll() is not None:
                figures["ended_before_kill"] += 1
                shutil.rmtree(rundir)
                continue
            proc.send_signal(signal.SIGKILL)
            proc.wait()
            figures["kills"] += 1
            figures[mode + "_runs"] += 1

            # The harness reads a copy; the game's next start reads the file as the kill left it.
            copy = os.path.join(rundir, "copy")
            os.mkdir(copy)
            for f in os.listdir(rundir):
                if f.startswith("prefs.sqlite3"):
                    shutil.copy(os.path.join(rundir, f), copy)
            state, verdict = state_from_disk(os.path.join(copy, "prefs.sqlite3"))
            where = "run %d (%s store, killed after %.1f ms)" % (run, mode, delay * 1000)
            if verdict != "ok":
                figures["integrity_failures"] += 1
                failures.append("%s: integrity check: %s" % (where, verdict))
            elif freeze(state) not in allowed[mode]:
                figures["state_mismatches"] += 1
                nearest = min(reference_order[mode], key=lambda ref: len(ref ^ freeze(state)))
                diff = sorted(freeze(state) ^ nearest)[:6]
                failures.append("%s: the stored entries are no ended frame's state; nearest differs in %s"
                                % (where, diff))
            else:
                states = reference_order[mode]
                frames_reached.append(states.index(freeze(state)))
            if mode == "fresh" and not state:
                figures["empty_after_fresh_kill"] += 1

            show = os.path.join(work, "show.txt")
            with open(show, "w") as f:
                f.write("prefs\n")
            # A script of only `prefs` runs no frame, so the next start shows what it read.
            after = run_console(args.binary, store, show)
            problem = None
            if after.returncode != 0:
                problem = "exit status %d" % after.returncode
            elif "could not be read" in after.stderr or "cannot be written" in after.stderr:
                problem = after.stderr.strip()
            else:
                entries = [l for l in after.stdout.splitlines() if l.startswith('{"') and '"key"' in l]
                read = state_from_console(entries)
                # The first frame may add the menu's own entries to a store killed before it ended.
                if verdict == "ok" and any(read.get(k) != v for k, v in state.items()):
                    problem = "the game read other entries than the file holds"
            if problem:
                figures["next_start_problems"] += 1
                failures.append("%s: next start: %s" % (where, problem))
            shutil.rmtree(rundir)

        if os.environ.get("KILL_HARNESS_FRAMES"):
            print(sorted(frames_reached))
        distinct = len(set(frames_reached))
        print("kill harness: %d SIGKILLs (%d on an existing store, %d on none), %d runs ended before their kill"
              % (figures["kills"], figures["existing_runs"], figures["fresh_runs"], figures["ended_before_kill"]))
        print("  run span %.1f ms, %d frames a run; stores left at %d different frames (first %s, last %s)"
              % (span * 1000, len(lines) + 1, distinct, min(frames_reached, default="-"),
                 max(frames_reached, default="-")))
        print("  integrity failures %d, states of no ended frame %d, next-start problems %d"
              % (figures["integrity_failures"], figures["state_mismatches"], figures["next_start_problems"]))
        for failure in failures[:20]:
            print("  FAIL " + failure)
        return 1 if failures else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
