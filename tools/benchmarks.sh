#!/usr/bin/env bash
# Runs the engine's release benchmarks and rewrites the "Engine" section of BENCHMARKS.md (other sections stay).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
cmake --preset release >/dev/null
cmake --build --preset release -j4 >/dev/null
bench=build/release/bench
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
"$bench/slammed_bench_engine" --benchmark_filter='SceneLoad|InstantiateEach' --benchmark_format=json >"$out/engine.json"
"$bench/slammed_bench_physics" --benchmark_filter='RaceSetUp/(100|1000)$|RaceTearDown' --benchmark_format=json >"$out/physics.json"
"$bench/slammed_bench_alloc" --benchmark_min_time=0.2 --benchmark_format=json >"$out/alloc.json"
"$bench/slammed_bench_logic" --benchmark_format=json >"$out/logic.json"
python3 - "$out" BENCHMARKS.md <<'PY'
import json, sys, re
out, path = sys.argv[1], sys.argv[2]
b = {}
for f in ("engine", "physics", "alloc", "logic"):
    for r in json.load(open(f"{out}/{f}.json"))["benchmarks"]:
        b[r["name"]] = r
def ms(n): return b[n]["real_time"] * {"ms": 1, "us": 1e-3, "ns": 1e-6}[b[n]["time_unit"]]
def allocs(n): return b[n]["allocs_per_frame"]
rows = []
def row(goal, figure, ratio, cmd): rows.append(f"| {goal} | {figure} | {ratio} | `{cmd}` |")
E = "build/release/bench/slammed_bench_engine"; P = "build/release/bench/slammed_bench_physics"; A = "build/release/bench/slammed_bench_alloc"
L = "build/release/bench/slammed_bench_logic"
def per_car(n): return b[f"BM_RaceLogicPerCar/{n}/manual_time"]["us_per_car"]
row("race of 1 000 cars set up under 200 ms", f"{ms('BM_RaceSetUp/1000'):.1f} ms (100 cars: {ms('BM_RaceSetUp/100'):.1f} ms)",
    f"{ms('BM_RaceSetUp/1000') / ms('BM_RaceSetUp/100'):.1f}x for 10x the cars", f"{P} --benchmark_filter=RaceSetUp")
row("scene of 10 000 objects loaded in under 10x the time of 1 000", f"{ms('BM_SceneLoad/10000'):.2f} ms / {ms('BM_SceneLoad/1000'):.2f} ms",
    f"{ms('BM_SceneLoad/10000') / ms('BM_SceneLoad/1000'):.1f}x", f"{E} --benchmark_filter=SceneLoad")
row("copies made one by one (a grid), 10 000 vs 1 000", f"{ms('BM_InstantiateEach/10000'):.1f} ms / {ms('BM_InstantiateEach/1000'):.2f} ms",
    f"{ms('BM_InstantiateEach/10000') / ms('BM_InstantiateEach/1000'):.1f}x", f"{E} --benchmark_filter=InstantiateEach")
row("teardown linear: 300 cars vs 100", f"{ms('BM_RaceTearDown/300'):.1f} ms / {ms('BM_RaceTearDown/100'):.1f} ms",
    f"{ms('BM_RaceTearDown/300') / ms('BM_RaceTearDown/100'):.1f}x for 3x the cars", f"{P} --benchmark_filter=RaceTearDown")
for name, what in (("BM_AllocsMenuFrame", "menu"), ("BM_AllocsWorkshopFrame", "idle workshop"), ("BM_AllocsRaceFrame", "shipped race")):
    a = allocs(name)
    row(f"zero heap allocations in a steady {what} frame", f"{a:.1f} allocations a frame", "met" if a == 0 else "not met", f"{A} --benchmark_filter={name}")
worst = max(per_car(n) for n in (10, 100, 1000))
row("game logic apart from physics under 1 us per car per frame, flat from 10 to 1 000 cars",
    f"{per_car(10):.2f} / {per_car(100):.2f} / {per_car(1000):.2f} us per car (10 / 100 / 1 000 cars)",
    f"{'met' if worst < 1 else 'not met'}; 1 000 cars {per_car(1000) / per_car(10):.1f}x the cost per car of 10",
    f"{L}")
section = ("## Engine\n\nRegenerate: `tools/benchmarks.sh` (release build; rewrites this section only).\n\n"
           "| goal | figure | ratio / verdict | reproduce |\n|---|---|---|---|\n" + "\n".join(rows) + "\n")
text = open(path).read() if __import__("os").path.exists(path) else "# Benchmarks\n"
if "## Engine\n" in text:
    text = re.sub(r"## Engine\n.*?(?=\n## |\Z)", section.rstrip("\n") + "\n", text, flags=re.S)
else:
    text = text.rstrip("\n") + "\n\n" + section
open(path, "w").write(text)
PY
