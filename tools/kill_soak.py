#!/usr/bin/env python3
"""Kills the headless app at random moments while it writes the store, and checks
the store after every kill.

The app runs a script that writes generation after generation: every key of a
generation is set, one frame runs (its end flushes the store), and the app
prints the generation, which is then reported as saved. After each kill (SIGKILL)
the store is read with `drivingschool prefs`; it must open as it is (not damaged),
and hold one whole generation, never older than the last one reported.

    tools/kill_soak.py [--kills 1000] [--jobs 8] [--seed 1]

Prints kills, losses (a store older than reported, or a mix of generations) and
damaged stores; exits non-zero unless both are 0. Build first (tools/build.sh).
"""
import argparse
import concurrent.futures
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
APP = os.path.join(ROOT, "build", "drivingschool")
KEYS = 60
GENERATIONS = 3000


def value(g, i):
    return str(g * 1000 + i) if i % 2 == 0 else '"%d/%d"' % (g, i)


def write_script(path):
    with open(path, "w") as f:
        for g in range(1, GENERATIONS + 1):
            for i in range(KEYS):
                if i % 2 == 0:
                    f.write("set int soak%02d %d\n" % (i, g * 1000 + i))
                else:
                    f.write("set string soak%02d %d/%d\n" % (i, g, i))
            f.write("set int soakgen %d\nframes 1\nprint soakgen\n" % g)


def one_kill(n, script, seed, base):
    rng = random.Random(seed * 100003 + n)
    data = os.path.join(base, "run%d" % n)
    shutil.rmtree(data, ignore_errors=True)
    out_path = data + ".out"
    with open(out_path, "wb") as out:
        p = subprocess.Popen([APP, "--data", data, "--script", script], stdout=out, stderr=subprocess.STDOUT)
        time.sleep(rng.uniform(0.1, 0.5))
        finished = p.poll() is not None
        p.send_signal(signal.SIGKILL)
        p.wait()
    reported = 0
    with open(out_path, "rb") as f:
        for line in f:
            m = re.search(rb"soakgen = (\d+)", line)
            if m:
                reported = int(m.group(1))
    os.remove(out_path)
    if finished:
        shutil.rmtree(data, ignore_errors=True)
        return ("finished", reported, 0)  # the script ended before the kill: not counted
    if not os.path.exists(os.path.join(data, "prefs.db")):
        shutil.rmtree(data, ignore_errors=True)
        return ("early", reported, 0)  # killed before the store existed
    r = subprocess.run([APP, "prefs", "--data", data], capture_output=True, text=True)
    shutil.rmtree(data, ignore_errors=True)
    if r.returncode != 0 or "damaged" in r.stdout:
        return ("damaged", reported, r.stdout[-300:])
    keys = dict(line.split(" = ", 1) for line in r.stdout.splitlines() if " = " in line)
    gen = int(keys.get("soakgen", "0"))
    if gen < reported:
        return ("lost", reported, gen)
    if gen > 0:
        wrong = [i for i in range(KEYS) if keys.get("soak%02d" % i) != value(gen, i)]
        if wrong:
            return ("lost", reported, "generation %d mixed in %d keys" % (gen, len(wrong)))
    return ("ok", reported, gen)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--kills", type=int, default=1000)
    ap.add_argument("--jobs", type=int, default=8)
    ap.add_argument("--seed", type=int, default=1)
    args = ap.parse_args()
    if not os.path.exists(APP):
        sys.exit("build first: tools/build.sh")
    base = tempfile.mkdtemp(prefix="kill_soak_")
    script = os.path.join(base, "soak.txt")
    write_script(script)
    counts = {"ok": 0, "early": 0, "finished": 0, "lost": 0, "damaged": 0}
    reported_total = 0
    try:
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            n = 0
            # Kills that found no store yet, or came after the script ended, do not
            # count: more runs are made until enough kills hit a writing app.
            while counts["ok"] + counts["lost"] + counts["damaged"] < args.kills:
                missing = args.kills - (counts["ok"] + counts["lost"] + counts["damaged"])
                futures = [pool.submit(one_kill, n + k, script, args.seed, base) for k in range(missing)]
                n += missing
                for fut in concurrent.futures.as_completed(futures):
                    kind, reported, detail = fut.result()
                    counts[kind] += 1
                    reported_total += reported
                    if kind in ("lost", "damaged"):
                        print("%s: reported %d, found %s" % (kind, reported, detail))
    finally:
        shutil.rmtree(base, ignore_errors=True)
    kills = counts["ok"] + counts["lost"] + counts["damaged"]
    print("kills while writing: %d (and %d before the store existed, %d after the script ended, not counted); "
          "generations reported per kill: %.0f on average"
          % (kills, counts["early"], counts["finished"], reported_total / max(1, n)))
    print("losses: %d, damaged stores: %d" % (counts["lost"], counts["damaged"]))
    sys.exit(0 if counts["lost"] == 0 and counts["damaged"] == 0 else 1)


if __name__ == "__main__":
    main()
