#!/usr/bin/env python3
"""CPU of a window that only animates a little, against a trivial SDL window.

Runs, in a window on $DISPLAY (or an Xvfb started here), the game at its main
menu (its title animates forever), the game in a classic game waiting for a
touch, the game in a classic game with a piece dragged round the board every
frame, and trivial_sdl presenting a full-screen texture 60 times a second;
each for --seconds, in alternating rounds (the order reversed every other
round). A run's CPU is its process's user and system time (all its threads,
a software GL driver's included) between the settle time and its end, per
second of wall time. When the X server was started here its CPU over the
same span is shown too: a window surface shown by shared memory hands the
copy to the server, which is not the game's process. Prints every run, then
the medians and each scene's ratio to the trivial window of the same rounds.
With --baseline, a second build of the game (the program before a change)
runs the same scenes in the same rounds.

    bench/window_cpu.py --build build-rel --assets build/assets --rounds 5 --cores 2,3
"""
import argparse
import math
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from first_frame import main_menu_profile, start_xvfb

TICK = os.sysconf("SC_CLK_TCK")

# Scripts from the main menu. The classic button is at the centre; the drag
# takes the middle piece of a new game's tray up and moves it round a circle
# over the board, a new place every frame.
def drag_script(seconds):
    lines = ["frames 1", "tap 320 568", "wait 2", "down 320 180", "frames 12"]
    for k in range(int(seconds * 60)):
        a = 2 * math.pi * k / 120
        lines += ["move %.1f %.1f" % (320 + 200 * math.cos(a), 620 + 200 * math.sin(a)), "frames 1"]
    return "\n".join(lines + ["up 320 180", ""])


SCENES = {
    "menu": lambda s: "wait %g\n" % s,
    "classic": lambda s: "frames 1\ntap 320 568\nwait %g\n" % s,
    "drag": drag_script,
}


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


def run(cmd, env, settle, seconds, server):
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    time.sleep(settle)
    c0, s0, t0 = cpu_seconds(p.pid), cpu_seconds(server) if server else 0, time.perf_counter()
    time.sleep(seconds - settle - 1)
    c1, s1, t1 = cpu_seconds(p.pid), cpu_seconds(server) if server else 0, time.perf_counter()
    p.kill()
    p.wait()
    return 100.0 * (c1 - c0) / (t1 - t0), 100.0 * (s1 - s0) / (t1 - t0)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build-rel")
    ap.add_argument("--baseline", help="another build folder whose game runs the same scenes")
    ap.add_argument("--assets")
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--seconds", type=float, default=10)
    ap.add_argument("--settle", type=float, default=4)
    ap.add_argument("--cores", help="taskset core list for every measured program, e.g. 2,3")
    args = ap.parse_args()
    work = tempfile.mkdtemp(prefix="tarvolin-window-cpu-")
    xvfb = None
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    env.pop("SDL_VIDEODRIVER", None)
    pin = ["taskset", "-c", args.cores] if args.cores else []
    games = [("", args.build)] + ([("before ", args.baseline)] if args.baseline else [])
    try:
        if not env.get("DISPLAY"):
            xvfb, env["DISPLAY"] = start_xvfb()
        for name, text in SCENES.items():
            with open(os.path.join(work, name + ".txt"), "w") as f:
                f.write(text(args.seconds))
        names = [prefix + scene for prefix, _ in games for scene in SCENES] + ["trivial"]
        results = {n: [] for n in names}
        server = {n: [] for n in names}
        for r in range(args.rounds):
            for name in (names if r % 2 == 0 else names[::-1]):
                if name == "trivial":
                    cmd = [os.path.join(args.build, "bin", "trivial_sdl"), "--seconds", str(args.seconds)]
                else:
                    prefix, scene = ("before ", name[7:]) if name.startswith("before ") else ("", name)
                    build = dict(games)[prefix]
                    data = os.path.join(work, "data-%s-%d" % (name.replace(" ", "-"), r))
                    main_menu_profile(data)
                    cmd = [os.path.join(build, "bin", "tarvolin"), "--data-dir", data, "--script",
                           os.path.join(work, scene + ".txt")]
                    if args.assets:
                        cmd += ["--assets", args.assets]
                cpu, srv = run(pin + cmd, env, args.settle, args.seconds, xvfb.pid if xvfb else None)
                results[name].append(cpu)
                server[name].append(srv)
                extra = "   X server %5.1f %%" % srv if xvfb else ""
                print("round %d  %-15s %6.1f %% of a core%s" % (r + 1, name, cpu, extra), flush=True)
        t = statistics.median(results["trivial"])
        ts = statistics.median(server["trivial"])
        print("trivial window: median %.1f %% of a core%s" % (t, ", X server %.1f %%" % ts if xvfb else ""))
        for name in names[:-1]:
            m = statistics.median(results[name])
            extra = ""
            if xvfb:
                s = statistics.median(server[name])
                extra = "; with the X server %.1f %% against %.1f %%, ratio %.3f" % (
                    m + s, t + ts, (m + s) / (t + ts) if t + ts else 0)
            print("%-15s median %5.1f %% of a core, ratio to the trivial window %.3f%s" %
                  (name + ":", m, m / t if t else 0, extra))
        print("load average %.1f %.1f %.1f" % os.getloadavg())
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
