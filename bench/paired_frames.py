#!/usr/bin/env python3
"""Engine frames against a careful plain SDL program, as whole processes.

For each scene, records its frames once (bench_render --dump-scene), then
runs bench_render --process-run and raw_sdl_frames (plain SDL: pictures at
their own size copied, scaled or turned ones drawn once into caches; see
bench/raw_scene.h) on that recording in pairs, alternating which goes first,
each pinned to one core with taskset. Every run prints the median and p99 of
its frame times; each pair gives an engine/raw ratio for both. The raw run
also reports the target bytes a frame writes and what a plain memcpy copies
per millisecond in that process: their quotient is the memory floor of the
frame, and both sides' medians are given against it.

Prints every pair, then per scene the median over the pairs of each ratio
(with their range) and the floor figures, and a summary table; the load
average while it ran. Exits 0 (the goal is reported, not enforced).

    bench/paired_frames.py --build build-release --pairs 12 --cpu 3
    bench/paired_frames.py --scenes classic_clear,online_attack
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile

SCENES = ["busy", "drag", "gameplay", "gameplay_drag", "classic_clear", "online_attack"]


def run(cmd):
    out = subprocess.run(cmd, check=True, capture_output=True, text=True).stdout
    for line in out.splitlines():
        words = line.split()
        if words and words[0] in ("engine", "raw") and "median_ms" in words:
            return {k: float(v) for k, v in zip(words[1::2], words[2::2])}
    raise RuntimeError("no summary line from %s:\n%s" % (" ".join(cmd), out))


def scene_pairs(args, bindir, scene, tmp):
    engine = os.path.join(bindir, "bench_render")
    raw = os.path.join(bindir, "raw_sdl_frames")
    pin = ["taskset", "-c", args.cpu]
    frames = ["--frames=%d" % args.frames, "--warmup=%d" % args.warmup]
    recording = os.path.join(tmp, scene + ".rawscene")
    subprocess.run([engine, "--dump-scene=" + scene, "--out=" + recording], check=True, capture_output=True)
    pairs = []
    for i in range(args.pairs):
        engine_cmd = pin + [engine, "--process-run=" + scene] + frames
        raw_cmd = pin + [raw, recording] + frames
        if i % 2 == 0:
            e, r = run(engine_cmd), run(raw_cmd)
        else:
            r, e = run(raw_cmd), run(engine_cmd)
        pairs.append((e, r))
        print("%-14s pair %2d  engine %.3f / %.3f ms  raw %.3f / %.3f ms  ratio median %.3f  p99 %.3f"
              % (scene, i + 1, e["median_ms"], e["p99_ms"], r["median_ms"], r["p99_ms"],
                 e["median_ms"] / r["median_ms"], e["p99_ms"] / r["p99_ms"]), flush=True)
    med = [e["median_ms"] / r["median_ms"] for e, r in pairs]
    p99 = [e["p99_ms"] / r["p99_ms"] for e, r in pairs]
    # The floor: bytes a frame writes over a plain memcpy's rate, per pair.
    floors = [r["bytes_per_frame"] / r["memcpy_bytes_per_ms"] for _, r in pairs]
    result = {
        "scene": scene,
        "median": statistics.median(med), "median_range": (min(med), max(med)),
        "p99": statistics.median(p99), "p99_range": (min(p99), max(p99)),
        "engine_ms": statistics.median(e["median_ms"] for e, _ in pairs),
        "raw_ms": statistics.median(r["median_ms"] for _, r in pairs),
        "floor_ms": statistics.median(floors),
        "engine_floor": statistics.median(e["median_ms"] / f for (e, _), f in zip(pairs, floors)),
        "raw_floor": statistics.median(r["median_ms"] / f for (_, r), f in zip(pairs, floors)),
        "bytes": pairs[-1][1]["bytes_per_frame"],
        "gbps": statistics.median(r["memcpy_bytes_per_ms"] for _, r in pairs) / 1e6,
        "allocs": (pairs[-1][0]["allocs_per_frame"], pairs[-1][1]["allocs_per_frame"]),
    }
    print("%s: ratio of medians %.3f (%.3f .. %.3f), of p99s %.3f (%.3f .. %.3f); floor %.3f ms "
          "(%.1f MB a frame at %.1f GB/s), engine %.2f x floor, raw %.2f x floor; allocations a frame "
          "engine %.2f, raw %.2f"
          % (scene, result["median"], *result["median_range"], result["p99"], *result["p99_range"],
             result["floor_ms"], result["bytes"] / 1e6, result["gbps"], result["engine_floor"],
             result["raw_floor"], *result["allocs"]), flush=True)
    return result


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build", help="build folder with bin/bench_render and bin/raw_sdl_frames")
    ap.add_argument("--scenes", default=",".join(SCENES), help="comma-separated scene names")
    ap.add_argument("--pairs", type=int, default=12)
    ap.add_argument("--frames", type=int, default=600)
    ap.add_argument("--warmup", type=int, default=60)
    ap.add_argument("--cpu", default="3", help="core the runs are pinned to (taskset -c)")
    args = ap.parse_args()

    bindir = os.path.join(args.build, "bin")
    load_before = os.getloadavg()
    results = []
    with tempfile.TemporaryDirectory() as tmp:
        for scene in args.scenes.split(","):
            results.append(scene_pairs(args, bindir, scene, tmp))
    load_after = os.getloadavg()
    print()
    print("%d pairs of %d frames per scene on core %s" % (args.pairs, args.frames, args.cpu))
    print("| scene | engine ms | raw ms | median ratio | p99 ratio | floor ms | engine / floor | raw / floor |")
    print("|---|---|---|---|---|---|---|---|")
    for r in results:
        print("| %s | %.3f | %.3f | %.3f | %.3f | %.3f | %.2f | %.2f |"
              % (r["scene"], r["engine_ms"], r["raw_ms"], r["median"], r["p99"], r["floor_ms"],
                 r["engine_floor"], r["raw_floor"]))
    print("load average before %.2f %.2f %.2f, after %.2f %.2f %.2f on %d cores"
          % (load_before + load_after + (os.cpu_count(),)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
