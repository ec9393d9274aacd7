#!/usr/bin/env bash
# Runs the release benchmarks and rewrites the "Store" and "Engine" sections of BENCHMARKS.md (others stay).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
cmake --preset release >/dev/null
cmake --build --preset release -j4 >/dev/null
bench=build/release/bench
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
load="$(cut -d' ' -f1-3 /proc/loadavg)"
# The store: medians of 3; the frame loop once on this disk's temporary directory and once in memory.
"$bench/slammed_bench_prefs" --benchmark_filter='MapRead|MapWrite|MemoryRead|SqliteStoreRead|SqliteStorePerCarRead|SqliteStoreWrite|SqliteStoreOpen|IntegrityCheck' --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true --benchmark_format=json >"$out/prefs.json"
disk="${TMPDIR:-/tmp}"
TMPDIR="$disk" "$bench/slammed_bench_prefs" --benchmark_filter=WorkshopFrames --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true --benchmark_format=json >"$out/frames_disk.json"
memory=""
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  memory=/dev/shm
  TMPDIR="$memory" "$bench/slammed_bench_prefs" --benchmark_filter=WorkshopFrames --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true --benchmark_format=json >"$out/frames_memory.json"
fi
"$bench/slammed_bench_start" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  --benchmark_format=json >"$out/start.json"
fstype() { df --output=fstype "$1" | tail -n 1; }
python3 - "$out" BENCHMARKS.md "$disk" "$(fstype "$disk")" "$memory" "$( [ -n "$memory" ] && fstype "$memory")" \
  "$load" "$(cut -d' ' -f1-3 /proc/loadavg)" <<'PY'
import json, os, re, sys
out, path, disk, disk_fs, memory, memory_fs, load_before, load_after = sys.argv[1:9]
def medians(name):
    rows = {}
    for r in json.load(open(f"{out}/{name}.json"))["benchmarks"]:
        if r.get("run_type") == "aggregate" and r.get("aggregate_name") != "median":
            continue
        rows[r.get("run_name", r["name"])] = r
    return rows
b = medians("prefs")
def t(rows, n, unit):
    r = rows[n]
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    return r["real_time"] * scale[r["time_unit"]] / scale[unit]
def verdict(ok): return "met" if ok else "not met"
rows = []
def row(goal, figure, ratio, cmd): rows.append(f"| {goal} | {figure} | {ratio} | `{cmd}` |")
P = "build/release/bench/slammed_bench_prefs"
S = "build/release/bench/slammed_bench_start"
mapr, memr, sqlr = t(b, "BM_MapRead", "ns"), t(b, "BM_MemoryRead", "ns"), t(b, "BM_SqliteStoreRead", "ns")
row("memory store read within 1.2x a `std::unordered_map<std::string, float>` read", f"{memr:.1f} ns / {mapr:.1f} ns",
    f"{memr / mapr:.2f}x, {verdict(memr <= 1.2 * mapr)}", f"{P} --benchmark_filter='MapRead|MemoryRead'")
row("SQLite store read within 1.2x a map read", f"{sqlr:.1f} ns / {mapr:.1f} ns",
    f"{sqlr / mapr:.2f}x, {verdict(sqlr <= 1.2 * mapr)}", f"{P} --benchmark_filter='MapRead|SqliteStoreRead'")
carr = t(b, "BM_SqliteStorePerCarRead", "ns")
row("the game's per-car read, key included, within 2x a map read", f"{carr:.1f} ns / {mapr:.1f} ns",
    f"{carr / mapr:.2f}x, {verdict(carr <= 2 * mapr)}", f"{P} --benchmark_filter='MapRead|PerCarRead'")
mapw, sqlw = t(b, "BM_MapWrite", "ns"), t(b, "BM_SqliteStoreWriteBeforeCommit", "ns")
row("write inside a frame within 2x a map write", f"{sqlw:.1f} ns / {mapw:.1f} ns",
    f"{sqlw / mapw:.2f}x, {verdict(sqlw <= 2 * mapw)}", f"{P} --benchmark_filter='MapWrite|WriteBeforeCommit'")
row("the frame's commit is one transaction", f"{t(b, 'BM_SqliteStoreWrite/writes_per_frame:1', 'us'):.1f} us a frame",
    "one BEGIN IMMEDIATE ... COMMIT", f"{P} --benchmark_filter=SqliteStoreWrite/")
def opened(n, checked): return t(b, f"BM_SqliteStoreOpen/entries:{n}/checked:{checked}", "ms")
big, small = opened(100000, 1), opened(10000, 1)
allocs = b["BM_SqliteStoreOpen/entries:100000/checked:1"]["allocs_per_entry"]
row("open 100 000 entries under 40 ms, full integrity check included",
    f"{big:.1f} ms (10 000: {small:.1f} ms); {allocs:.2f} allocations per entry",
    f"{big / 40:.2f} of the goal, {verdict(big < 40)}; {big / small:.1f}x for 10x the entries",
    f"{P} --benchmark_filter=SqliteStoreOpen")
check = t(b, "BM_IntegrityCheck/entries:100000", "ms")
row("the same without the check", f"{opened(100000, 0):.1f} ms (the check alone: {check:.1f} ms, run beside the read)",
    verdict(opened(100000, 0) < 40), f"{P} --benchmark_filter='SqliteStoreOpen/entries:100000|IntegrityCheck'")
for name, where, fs in (("frames_disk", disk, disk_fs), ("frames_memory", memory, memory_fs)):
    if not where:
        continue
    f = medians(name)["BM_SqliteStoreWorkshopFrames/iterations:1"]
    row(f"main-thread store work under 0.2 ms in the 99.9 % worst frame of 10 000 workshop changes ({fs}, {where})",
        f"p50 {f['p50_us']:.0f} us, p99 {f['p99_us']:.0f} us, p99.9 {f['p99.9_us']:.0f} us, max {f['max_us'] / 1000:.1f} ms",
        verdict(f["p99.9_us"] < 200), f"TMPDIR={where} {P} --benchmark_filter=WorkshopFrames")
s = medians("start")
true = t(s, "BM_ProcessStartToMenu/launch:0/real_time", "ms")
for launch, what in ((1, "a fresh store"), (2, "a store of 100 000 entries")):
    n = f"BM_ProcessStartToMenu/launch:{launch}/real_time"
    ms = t(s, n, "ms")
    row(f"process start to menu under 40 ms on {what}",
        f"{ms:.1f} ms (/bin/true {true:.2f} ms; then quit and the last save {s[n]['quit_ms']:.1f} ms)",
        f"{ms / 40:.2f} of the goal, {verdict(ms < 40)}", f"{S}")
section = ("## Store\n\nRegenerate: `tools/benchmarks.sh` (release build; rewrites this section and the Engine one).\n"
           f"Medians of 3 runs on the machine that ran the script (load average {load_before} before, "
           f"{load_after} after: on a shared machine the figures move with it).\n\n"
           "| goal | figure | ratio / verdict | reproduce |\n|---|---|---|---|\n" + "\n".join(rows) + "\n\n"
           "A commit is written to the write-ahead log without a sync (synchronous=NORMAL): once Commit() returns, a "
           "kill of the process loses nothing of it. Checkpoints run on a thread of their own and sync the log before "
           "copying it and the file after, so a power loss or an OS crash may lose the commits since the last "
           "checkpoint's sync but leaves a whole store. A store written anew (first start, or a file replaced behind "
           "the game's back) is synced once before it is renamed into place.\n")
text = open(path).read() if os.path.exists(path) else "# Benchmarks\n"
if "## Store\n" in text:
    text = re.sub(r"## Store\n.*?(?=\n## |\Z)", lambda m: section.rstrip("\n") + "\n", text, flags=re.S)
else:
    text = text.rstrip("\n") + "\n\n" + section
open(path, "w").write(text)
PY
# The scaling rows are ratios of two noisy figures: medians of 5.
"$bench/slammed_bench_engine" --benchmark_filter='SceneLoad|InstantiateEach' --benchmark_repetitions=5 --benchmark_format=json >"$out/engine.json"
"$bench/slammed_bench_physics" --benchmark_filter='RaceSetUp/(100|300|1000)$|RaceTearDown|RaceFramePerCar/(100|1000)$' \
  --benchmark_repetitions=5 --benchmark_format=json >"$out/physics.json"
"$bench/slammed_bench_alloc" --benchmark_min_time=0.2 --benchmark_format=json >"$out/alloc.json"
"$bench/slammed_bench_logic" --benchmark_repetitions=3 --benchmark_format=json >"$out/logic.json"
python3 - "$out" BENCHMARKS.md <<'PY'
import json, sys, re
out, path = sys.argv[1], sys.argv[2]
b = {}
for f in ("engine", "physics", "alloc", "logic"):
    for r in json.load(open(f"{out}/{f}.json"))["benchmarks"]:
        # Repeated runs count by their median.
        if r.get("run_type") != "aggregate": b.setdefault(r["name"], r)
        elif r.get("aggregate_name") == "median": b[r["run_name"]] = r
def ms(n): return b[n]["real_time"] * {"ms": 1, "us": 1e-3, "ns": 1e-6}[b[n]["time_unit"]]
def allocs(n): return b[n]["allocs_per_frame"]
rows = []
def row(goal, figure, ratio, cmd): rows.append(f"| {goal} | {figure} | {ratio} | `{cmd}` |")
E = "build/release/bench/slammed_bench_engine"; P = "build/release/bench/slammed_bench_physics"; A = "build/release/bench/slammed_bench_alloc"
L = "build/release/bench/slammed_bench_logic"
def per_car(n): return b[f"BM_RaceLogicPerCar/{n}/manual_time"]["us_per_car"]
setup = ms('BM_RaceSetUp/1000') / ms('BM_RaceSetUp/100')
row("race of 1 000 cars set up under 200 ms, linear in the cars", f"{ms('BM_RaceSetUp/1000'):.1f} ms (100 cars: {ms('BM_RaceSetUp/100'):.1f} ms, 300: {ms('BM_RaceSetUp/300'):.1f} ms)",
    f"under 200 ms {'met' if ms('BM_RaceSetUp/1000') < 200 else 'not met'}; time {setup:.1f}x for 10x the cars, a car {100 * (setup / 10 - 1):+.0f} % at 1 000 against 100 (the instructions: Work done, below)",
    f"{P} --benchmark_filter='RaceSetUp/(100|300|1000)$'")
def us_per_car(n): return b[n]["per_car"] * 1e6
row("1 000 racing cars under 5 us a car a frame, physics and logic", f"{us_per_car('BM_RaceFramePerCar/1000'):.2f} us a car (100 cars: {us_per_car('BM_RaceFramePerCar/100'):.2f} us)",
    f"{us_per_car('BM_RaceFramePerCar/1000') / us_per_car('BM_RaceFramePerCar/100'):.2f}x a car for 10x the cars (N log N allows 1.5x)", f"{P} --benchmark_filter=RaceFramePerCar")
load10 = ms('BM_SceneLoad/10000') / ms('BM_SceneLoad/1000')
row("scene of 10 000 objects loaded in under 10x the time of 1 000", f"{ms('BM_SceneLoad/10000'):.2f} ms / {ms('BM_SceneLoad/1000'):.2f} ms (100 000: {ms('BM_SceneLoad/100000'):.1f} ms)",
    f"{load10:.1f}x, {'met' if load10 < 10 else 'not met'}; 100 000 vs 10 000: {ms('BM_SceneLoad/100000') / ms('BM_SceneLoad/10000'):.1f}x", f"{E} --benchmark_filter=SceneLoad")
row("copies made one by one (a grid), 10 000 vs 1 000", f"{ms('BM_InstantiateEach/10000'):.1f} ms / {ms('BM_InstantiateEach/1000'):.2f} ms (100 000: {ms('BM_InstantiateEach/100000'):.1f} ms)",
    f"{ms('BM_InstantiateEach/10000') / ms('BM_InstantiateEach/1000'):.1f}x; 100 000 vs 10 000: {ms('BM_InstantiateEach/100000') / ms('BM_InstantiateEach/10000'):.1f}x", f"{E} --benchmark_filter=InstantiateEach")
down = ms('BM_RaceTearDown/300') / ms('BM_RaceTearDown/100')
row("teardown linear in the cars", f"{ms('BM_RaceTearDown/300'):.1f} ms / {ms('BM_RaceTearDown/100'):.1f} ms (1 000 cars: {ms('BM_RaceTearDown/1000'):.1f} ms)",
    f"time {down:.1f}x for 3x the cars; 1 000 vs 300: {ms('BM_RaceTearDown/1000') / ms('BM_RaceTearDown/300'):.1f}x for 3.3x; 1 000 vs 100: {ms('BM_RaceTearDown/1000') / ms('BM_RaceTearDown/100'):.1f}x for 10x (the instructions: Work done, below)",
    f"{P} --benchmark_filter=RaceTearDown")
for name, what in (("BM_AllocsMenuFrame", "menu"), ("BM_AllocsWorkshopFrame", "idle workshop"), ("BM_AllocsRaceFrame", "shipped race")):
    a = allocs(name)
    row(f"zero heap allocations in a steady {what} frame", (f"{a:.1f}" if a == 0 or a >= 0.05 else f"{a:.4f}") + " allocations a frame", "met" if a == 0 else "not met", f"{A} --benchmark_filter={name}")
worst = max(per_car(n) for n in (10, 100, 1000))
growth = per_car(1000) / min(per_car(10), per_car(100))
row("game logic apart from physics under 1 us per car per frame, flat from 10 to 1 000 cars (within 1.3x)",
    f"{per_car(10):.2f} / {per_car(100):.2f} / {per_car(1000):.2f} us per car (10 / 100 / 1 000 cars; median of 3 runs)",
    f"{'met' if worst < 1 and growth <= 1.3 else 'not met'}; 1 000 cars {growth:.2f}x the cost per car of the cheaper of 10 and 100",
    f"{L} --benchmark_repetitions=3")
load = ", ".join(f"{x:.1f}" for x in __import__("os").getloadavg())
section = ("## Engine\n\nRegenerate: `tools/benchmarks.sh` (release build; rewrites this section only). Medians of 5 runs. "
           f"Load average when last measured: {load}.\n\n"
           "| goal | figure | ratio / verdict | reproduce |\n|---|---|---|---|\n" + "\n".join(rows) + "\n")
text = open(path).read() if __import__("os").path.exists(path) else "# Benchmarks\n"
if "## Engine\n" in text:
    text = re.sub(r"## Engine\n.*?(?=\n## |\Z)", section.rstrip("\n") + "\n", text, flags=re.S)
else:
    text = text.rstrip("\n") + "\n\n" + section
open(path, "w").write(text)
PY
# The work done, counted in instructions by callgrind: the same on a busy or an idle machine, so it
# shows whether the code's cost is linear apart from what the caches make of it. One iteration of
# each benchmark, counting only inside the functions named. glibc's large copies use `rep movsb`,
# which callgrind counts a byte at a time: its threshold is raised so copies count as instructions.
if ! command -v valgrind >/dev/null; then
  echo "valgrind is not installed: the \"Work done\" section of BENCHMARKS.md is left as it was" >&2
  exit 0
fi
counted() {  # benchmark binary, filter, functions to count inside...
  local binary="$1" filter="$2"
  shift 2
  local toggles=()
  for f in "$@"; do toggles+=("--toggle-collect=$f"); done
  GLIBC_TUNABLES=glibc.cpu.x86_rep_movsb_threshold=2147483647 valgrind --tool=callgrind --callgrind-out-file=/dev/null \
    --collect-atstart=no "${toggles[@]}" "$bench/$binary" --benchmark_filter="$filter" --benchmark_min_time=0.00001 2>&1 |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
work="$out/work.txt"
: >"$work"
for n in 100 300 1000; do
  echo "setup $n $(counted slammed_bench_physics "RaceSetUp/$n\$" 'slammed::World::LoadScene(*' 'slammed::World::Step(*')" >>"$work"
  echo "teardown $n $(counted slammed_bench_physics "RaceTearDown/$n\$" 'slammed::Game::~Game*')" >>"$work"
done
for n in 1000 10000 100000; do
  echo "load $n $(counted slammed_bench_engine "SceneLoad/$n\$" 'slammed::World::LoadSceneNow*')" >>"$work"
done
python3 - "$work" BENCHMARKS.md <<'PY'
import re, sys
work, path = sys.argv[1], sys.argv[2]
n = {}
for line in open(work):
    what, size, count = line.split()
    n[(what, int(size))] = int(count)
def m(x): return f"{x / 1e6:.1f} M"
rows = []
def row(what, sizes, unit, cmd):
    counts = [n[(what, s)] for s in sizes]
    per = [c / s for c, s in zip(counts, sizes)]
    rows.append(f"| {what_text[what]} | " + " / ".join(m(c) for c in counts) + f" ({' / '.join(f'{s:,}'.replace(',', ' ') for s in sizes)} {unit}) | "
                + " / ".join(f"{p / 1e3:.{1 if p < 1e4 else 0}f} k" for p in per) + f" {article[unit]} | "
                + f"{counts[-1] / counts[0]:.1f}x for {sizes[-1] // sizes[0]}x the {unit} | `{cmd}` |")
article = {"cars": "a car", "objects": "an object"}
what_text = {"setup": "race set-up: the map's load and first frame", "teardown": "race teardown: the game's end",
             "load": "scene load"}
def cmd(binary, filter, *functions):
    toggles = " ".join(f"--toggle-collect='{f}'" for f in functions)
    return (f"GLIBC_TUNABLES=glibc.cpu.x86_rep_movsb_threshold=2147483647 valgrind --tool=callgrind --collect-atstart=no {toggles} "
            f"build/release/bench/{binary} --benchmark_filter='{filter}' --benchmark_min_time=0.00001")
row("setup", [100, 300, 1000], "cars", cmd("slammed_bench_physics", "RaceSetUp/1000$", "slammed::World::LoadScene(*", "slammed::World::Step(*"))
row("teardown", [100, 300, 1000], "cars", cmd("slammed_bench_physics", "RaceTearDown/1000$", "slammed::Game::~Game*"))
row("load", [1000, 10000, 100000], "objects", cmd("slammed_bench_engine", "SceneLoad/10000$", "slammed::World::LoadSceneNow*"))
section = ("## Work done\n\nRegenerate: `tools/benchmarks.sh` (needs valgrind; rewrites this section only). Instructions counted by "
           "callgrind in one iteration, inside the timed part only; a machine's load does not move them. They tell the code's "
           "growth apart from the caches': where the time a car grows faster than the instructions a car, the difference "
           "is memory. The command counts one size; change the number in its filter for the others.\n\n"
           "| what | instructions | a car or object | growth | command |\n|---|---|---|---|---|\n" + "\n".join(rows) + "\n")
text = open(path).read()
if "## Work done\n" in text:
    text = re.sub(r"## Work done\n.*?(?=\n## |\Z)", lambda _: section.rstrip("\n") + "\n", text, flags=re.S)
else:
    text = re.sub(r"(## Engine\n.*?)(?=\n## |\Z)", lambda mm: mm.group(1).rstrip("\n") + "\n\n" + section.rstrip("\n") + "\n", text, count=1, flags=re.S)
open(path, "w").write(text)
PY
