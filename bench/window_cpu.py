#!/usr/bin/env python3
"""CPU of a window that only animates a little, against a trivial SDL window.

Runs, in a window on $DISPLAY (or an Xvfb started here), the game at its main
menu, the game in a classic game waiting for a touch, and trivial_sdl
presenting a full-screen texture 60 times a second; each for --seconds, in
alternating rounds. A run's CPU is its process's user and system time (all
its threads, a software GL driver's included) between the settle time and
its end, per second of wall time. Prints every run and the medians with the
game's ratios to the trivial window of the same rounds.

    bench/window_cpu.py --build build-rel --assets build/assets --rounds 3
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from first_frame import main_menu_profile, start_xvfb

TICK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


def run(cmd, env, settle, seconds):
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    time.sleep(settle)
    c0, t0 = cpu_seconds(p.pid), time.perf_counter()
    time.sleep(seconds - settle - 1)
    c1, t1 = cpu_seconds(p.pid), time.perf_counter()
    p.wait()
    return 100.0 * (c1 - c0) / (t1 - t0)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build-rel")
    ap.add_argument("--assets")
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--seconds", type=float, default=10)
    ap.add_argument("--settle", type=float, default=4)
    args = ap.parse_args()
    bindir = os.path.join(args.build, "bin")
    work = tempfile.mkdtemp(prefix="tarvolin-window-cpu-")
    xvfb = None
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    env.pop("SDL_VIDEODRIVER", None)
    try:
        if not env.get("DISPLAY"):
            xvfb, env["DISPLAY"] = start_xvfb()
        scripts = {"menu": "wait %g\n" % args.seconds,
                   "classic": "frames 1\ntap 320 568\nwait %g\n" % args.seconds}
        for name, text in scripts.items():
            with open(os.path.join(work, name + ".txt"), "w") as f:
                f.write(text)
        results = {"menu": [], "classic": [], "trivial": []}
        for r in range(args.rounds):
            order = ["menu", "classic", "trivial"] if r % 2 == 0 else ["trivial", "classic", "menu"]
            for name in order:
                if name == "trivial":
                    cmd = [os.path.join(bindir, "trivial_sdl"), "--seconds", str(args.seconds)]
                else:
                    data = os.path.join(work, "data-%s-%d" % (name, r))
                    main_menu_profile(data)
                    cmd = [os.path.join(bindir, "tarvolin"), "--data-dir", data, "--script",
                           os.path.join(work, name + ".txt")]
                    if args.assets:
                        cmd += ["--assets", args.assets]
                cpu = run(cmd, env, args.settle, args.seconds)
                results[name].append(cpu)
                print("round %d  %-8s %6.1f %% of a core" % (r + 1, name, cpu))
        t = statistics.median(results["trivial"])
        for name in ("menu", "classic"):
            m = statistics.median(results[name])
            print("%s: median %.1f %% of a core, trivial window %.1f %%, ratio %.1f" % (name, m, t, m / t if t else 0))
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
