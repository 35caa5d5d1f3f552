#!/usr/bin/env python3
"""Start to first frame of the game program against a trivial SDL program.

Each run is a whole process, pinned to one core with taskset, timed from its
start until it writes "first frame drawn" to stderr; the game runs with
--frames 1 on a profile whose first scene is the main menu, the trivial
program (bench/trivial_sdl.cpp) draws one full-screen picture. Runs go in
pairs, alternating which program goes first, headless and (with a display:
$DISPLAY, or an Xvfb started here) in a window. Prints each pair, the median
of each side, the median ratio over the pairs and the load average.

    bench/first_frame.py --build build-rel --pairs 15 --cpu 3
"""
import argparse
import base64
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def time_to_first_frame(cmd, env):
    start = time.perf_counter()
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env, text=True)
    first = None
    for line in p.stderr:
        if first is None and "first frame drawn" in line:
            first = (time.perf_counter() - start) * 1000.0
    p.wait()
    if first is None:
        raise RuntimeError("no first frame from " + " ".join(cmd))
    return first


def main_menu_profile(folder):
    os.makedirs(folder, exist_ok=True)
    enc = lambda s: base64.b64encode(s.encode()).decode()
    with open(os.path.join(folder, "settings.json"), "w") as f:
        json.dump({"key_tutorialstep": enc("3"), "key_firstsignin": enc("0")}, f)


def start_xvfb():
    for n in range(90, 120):
        if not os.path.exists("/tmp/.X%d-lock" % n):
            p = subprocess.Popen(["Xvfb", ":%d" % n, "-screen", "0", "1280x1400x24", "-nolisten", "tcp"],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(1.0)
            return p, ":%d" % n
    raise RuntimeError("no free display for Xvfb")


def measure(label, game, trivial, env, pairs):
    rows = []
    for i in range(pairs):
        if i % 2 == 0:
            g, t = time_to_first_frame(game, env), time_to_first_frame(trivial, env)
        else:
            t, g = time_to_first_frame(trivial, env), time_to_first_frame(game, env)
        rows.append((g, t))
        print("%s pair %2d  game %7.1f ms  trivial %7.1f ms  ratio %.2f" % (label, i + 1, g, t, g / t))
    gm = statistics.median(r[0] for r in rows)
    tm = statistics.median(r[1] for r in rows)
    ratios = [g / t for g, t in rows]
    print("%s: game median %.1f ms, trivial median %.1f ms, ratio of medians %.2f, median ratio %.2f (%.2f .. %.2f)"
          % (label, gm, tm, gm / tm, statistics.median(ratios), min(ratios), max(ratios)))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build-rel")
    ap.add_argument("--pairs", type=int, default=15)
    ap.add_argument("--cpu", default="3")
    ap.add_argument("--no-window", action="store_true")
    ap.add_argument("--assets", help="asset tree (default: the build's own)")
    args = ap.parse_args()
    bindir = os.path.join(args.build, "bin")
    pin = ["taskset", "-c", args.cpu]
    work = tempfile.mkdtemp(prefix="tarvolin-first-frame-")
    xvfb = None
    try:
        env = dict(os.environ, SDL_AUDIODRIVER="dummy")
        env.pop("SDL_VIDEODRIVER", None)
        game = pin + [os.path.join(bindir, "tarvolin"), "--data-dir", os.path.join(work, "data"), "--frames", "1"]
        if args.assets:
            game += ["--assets", args.assets]
        trivial = pin + [os.path.join(bindir, "trivial_sdl")]
        load_before = os.getloadavg()
        main_menu_profile(os.path.join(work, "data"))
        measure("headless", game + ["--headless"], trivial + ["--headless"], env, args.pairs)
        if not args.no_window:
            if not env.get("DISPLAY"):
                xvfb, env["DISPLAY"] = start_xvfb()
            measure("window", game, trivial, env, args.pairs)
        print("load average before %.2f %.2f %.2f, after %.2f %.2f %.2f on %d cores"
              % (load_before + os.getloadavg() + (os.cpu_count(),)))
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
