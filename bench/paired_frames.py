#!/usr/bin/env python3
"""Engine frame against a plain SDL program, as whole processes.

Records a bench_render scene once (--dump-scene), then runs bench_render
--process-run and raw_sdl_frames on that recording in pairs, alternating which
goes first, each pinned to one core with taskset. Every run prints the median
and p99 of its frame times; each pair gives an engine/raw ratio for both.
Prints every pair, the median ratio over the pairs, the load average while it
ran, and exits 0 (the goal is reported, not enforced).

    bench/paired_frames.py --build build --scene busy --pairs 12 --cpu 3
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile


def run(cmd):
    out = subprocess.run(cmd, check=True, capture_output=True, text=True).stdout
    for line in out.splitlines():
        words = line.split()
        if words and words[0] in ("engine", "raw") and "median_ms" in words:
            fields = dict(zip(words[1::2], words[2::2]))
            return float(fields["median_ms"]), float(fields["p99_ms"]), float(fields["allocs_per_frame"])
    raise RuntimeError("no summary line from %s:\n%s" % (" ".join(cmd), out))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build", help="build folder with bin/bench_render and bin/raw_sdl_frames")
    ap.add_argument("--scene", default="busy")
    ap.add_argument("--pairs", type=int, default=12)
    ap.add_argument("--frames", type=int, default=600)
    ap.add_argument("--warmup", type=int, default=60)
    ap.add_argument("--cpu", default="3", help="core the runs are pinned to (taskset -c)")
    args = ap.parse_args()

    bindir = os.path.join(args.build, "bin")
    engine = os.path.join(bindir, "bench_render")
    raw = os.path.join(bindir, "raw_sdl_frames")
    pin = ["taskset", "-c", args.cpu]
    frames = ["--frames=%d" % args.frames, "--warmup=%d" % args.warmup]
    with tempfile.TemporaryDirectory() as tmp:
        scene = os.path.join(tmp, args.scene + ".rawscene")
        subprocess.run([engine, "--dump-scene=" + args.scene, "--out=" + scene], check=True, capture_output=True)
        load_before = os.getloadavg()
        pairs = []
        for i in range(args.pairs):
            engine_cmd = pin + [engine, "--process-run=" + args.scene] + frames
            raw_cmd = pin + [raw, scene] + frames
            if i % 2 == 0:
                e, r = run(engine_cmd), run(raw_cmd)
            else:
                r, e = run(raw_cmd), run(engine_cmd)
            pairs.append((e, r))
            print("pair %2d  engine %.3f / %.3f ms  raw %.3f / %.3f ms  ratio median %.3f  p99 %.3f"
                  % (i + 1, e[0], e[1], r[0], r[1], e[0] / r[0], e[1] / r[1]))
        load_after = os.getloadavg()
    med = [e[0] / r[0] for e, r in pairs]
    p99 = [e[1] / r[1] for e, r in pairs]
    print("scene %s, %d pairs of %d frames on core %s" % (args.scene, len(pairs), args.frames, args.cpu))
    print("ratio of medians: median %.3f (range %.3f .. %.3f)" % (statistics.median(med), min(med), max(med)))
    print("ratio of p99s:    median %.3f (range %.3f .. %.3f)" % (statistics.median(p99), min(p99), max(p99)))
    print("allocations per frame: engine %.2f, raw %.2f" % (pairs[-1][0][2], pairs[-1][1][2]))
    print("load average before %.2f %.2f %.2f, after %.2f %.2f %.2f on %d cores"
          % (load_before + load_after + (os.cpu_count(),)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
