#!/usr/bin/env python3
"""Kills the headless app at random moments while it writes the store, and checks
the store after every kill.

Two scripts take turns. One writes generation after generation: every key of a
generation is set, one frame runs (its end flushes the store), and the app prints
the generation, which is then reported as saved. The other is a purchase in the
garage: coins for a video, car 1 bought, its suspension unlocked and tuned, the
car selected, each followed by a frame and a print of what it changed. The app
writes each printed line out at once, so what a killed run printed was done.

After each kill (SIGKILL) the store is read with `drivingschool prefs`; it must
open as it is (not damaged). The generations' store must hold one whole
generation, never older than the last one reported. The purchase's store must
hold every purchase reported, and its money must agree with what it owns: the
coins it started with (and the video's), less the price of each thing owned.

    tools/kill_soak.py [--kills 1000] [--jobs 8] [--seed 1]

Prints kills, losses (a store older than reported, or a mix of generations),
damaged stores and stores whose money and ownership disagree; exits non-zero
unless all three are 0. Build first (tools/build.sh).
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


# The purchase: what each step prints once its frame has saved it.
PURCHASE = """wait 2.5
tap Canvas/PrivacyPolicy/Accept
tap Canvas/Menu/Buttons/Garage
wait 0.1
tap Canvas/Garage/CoinsByVideo
wait 1
print Money
tap Canvas/Garage/Next
tap Canvas/Garage/Buy
frames 1
print 1CarUnlocked
print Money
tap Canvas/Garage/TuningButton
wait 0.1
tap Canvas/Garage/Tuning/SuspensionLock
tap Canvas/Garage/UpgradeOffer/Buy
frames 1
print suspenionunlocked
print Money
press Canvas/Garage/Tuning/Suspension
wait 0.1
release Canvas/Garage/Tuning/Suspension
tap Canvas/Garage/Tuning/Back
tap Canvas/Garage/Select/ForGarage
frames 1
print whichcar
print Car01_FrontHeight
"""
CAR_PRICE = 500
SUSPENSION_PRICE = 300
# Coins before anything is bought: the first run's 500 and the day's 100, and
# 200 more once the video has paid.
START_MONEY = (600, 800)


def run_killed(n, script, seed, base, window):
    rng = random.Random(seed * 100003 + n)
    data = os.path.join(base, "run%d" % n)
    shutil.rmtree(data, ignore_errors=True)
    out_path = data + ".out"
    with open(out_path, "wb") as out:
        p = subprocess.Popen([APP, "--data", data, "--script", script, "--clock", "2026-03-02 09:00:00"],
                             stdout=out, stderr=subprocess.STDOUT)
        time.sleep(rng.uniform(*window))
        finished = p.poll() is not None
        p.send_signal(signal.SIGKILL)
        p.wait()
    with open(out_path, "rb") as f:
        printed = f.read().decode("utf-8", "replace")
    os.remove(out_path)
    return data, finished, printed


def read_store(data):
    r = subprocess.run([APP, "prefs", "--data", data], capture_output=True, text=True)
    shutil.rmtree(data, ignore_errors=True)
    keys = dict(line.split(" = ", 1) for line in r.stdout.splitlines() if " = " in line)
    return r, keys


def one_purchase_kill(n, script, seed, base, window):
    # The kill falls at a random moment after the video has paid, the line
    # printed just before the first purchase.
    rng = random.Random(seed * 100003 + n)
    data = os.path.join(base, "run%d" % n)
    shutil.rmtree(data, ignore_errors=True)
    p = subprocess.Popen([APP, "--data", data, "--script", script, "--clock", "2026-03-02 09:00:00"],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    printed = []
    for line in p.stdout:
        printed.append(line.decode("utf-8", "replace"))
        if b"Money = " in line:
            break
    time.sleep(rng.uniform(0, window))
    finished = p.poll() is not None
    p.send_signal(signal.SIGKILL)
    printed.append(p.stdout.read().decode("utf-8", "replace"))
    p.wait()
    printed = "".join(printed)
    # What the run reported as saved: the last printed value of each key.
    reported = {}
    for line in printed.splitlines():
        m = re.search(r"\] (\w+) = (\S+)", line)
        if m:
            reported[m.group(1)] = m.group(2)
    if finished:
        shutil.rmtree(data, ignore_errors=True)
        return ("finished", 0, 0)
    if not os.path.exists(os.path.join(data, "prefs.db")):
        shutil.rmtree(data, ignore_errors=True)
        return ("early", 0, 0)
    r, keys = read_store(data)
    if r.returncode != 0 or "damaged" in r.stdout:
        return ("damaged", 0, r.stdout[-300:])
    car = keys.get("1CarUnlocked", "0") == "1"
    suspension = keys.get("suspenionunlocked", "0") == "1"
    for key in ("1CarUnlocked", "suspenionunlocked"):
        if reported.get(key) == "1" and keys.get(key) != "1":
            return ("lost", 1, "%s reported bought, the store says %s" % (key, keys.get(key)))
    if "Money" in keys:
        spent = CAR_PRICE * car + SUSPENSION_PRICE * suspension
        if int(keys["Money"]) + spent not in START_MONEY:
            return ("inconsistent", 1, "Money %s with car %d and suspension %d" % (keys["Money"], car, suspension))
    elif car or suspension:
        return ("inconsistent", 1, "owned without money: %s" % keys)
    return ("ok", 1 if car or suspension else 0, 0)


def one_kill(n, script, seed, base):
    data, finished, printed = run_killed(n, script, seed, base, (0.1, 0.5))
    reported = 0
    for m in re.finditer(r"soakgen = (\d+)", printed):
        reported = int(m.group(1))
    if finished:
        shutil.rmtree(data, ignore_errors=True)
        return ("finished", reported, 0)  # the script ended before the kill: not counted
    if not os.path.exists(os.path.join(data, "prefs.db")):
        shutil.rmtree(data, ignore_errors=True)
        return ("early", reported, 0)  # killed before the store existed
    r, keys = read_store(data)
    if r.returncode != 0 or "damaged" in r.stdout:
        return ("damaged", reported, r.stdout[-300:])
    gen = int(keys.get("soakgen", "0"))
    if gen < reported:
        return ("lost", reported, gen)
    if gen > 0:
        wrong = [i for i in range(KEYS) if keys.get("soak%02d" % i) != value(gen, i)]
        if wrong:
            return ("lost", reported, "generation %d mixed in %d keys" % (gen, len(wrong)))
    return ("ok", reported, gen)


def timed_purchase(script, base):
    """The wall time of a purchase run from the video's payment to the last purchase saved."""
    data = os.path.join(base, "timed")
    p = subprocess.Popen([APP, "--data", data, "--script", script, "--clock", "2026-03-02 09:00:00"],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    paid = last = None
    printed = []
    for line in p.stdout:
        printed.append(line.decode("utf-8", "replace"))
        if b"Money = " in line and paid is None:
            paid = time.monotonic()
        if b"whichcar = " in line:
            last = time.monotonic()
    p.wait()
    r, keys = read_store(data)
    if paid is None or last is None or keys.get("1CarUnlocked") != "1" or keys.get("suspenionunlocked") != "1":
        sys.exit("the purchase script did not buy:\n" + "".join(printed[-20:]))
    return last - paid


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
    purchase = os.path.join(base, "purchase.txt")
    with open(purchase, "w") as f:
        f.write(PURCHASE)
    counts = {"ok": 0, "early": 0, "finished": 0, "lost": 0, "damaged": 0, "inconsistent": 0}
    by_kind = {"writes": 0, "purchase": 0}
    reported_total = 0
    bought = 0
    try:
        # Kills fall from the video's payment to a while after the last purchase.
        window = 2 * timed_purchase(purchase, base)
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            n = 0
            counted = lambda: counts["ok"] + counts["lost"] + counts["damaged"] + counts["inconsistent"]
            # Kills that found no store yet, or came after the script ended, do not
            # count: more runs are made until enough kills hit a writing app.
            while counted() < args.kills:
                missing = args.kills - counted()
                futures = {}
                for k in range(missing):
                    if (n + k) % 2:
                        futures[pool.submit(one_purchase_kill, n + k, purchase, args.seed, base, window)] = "purchase"
                    else:
                        futures[pool.submit(one_kill, n + k, script, args.seed, base)] = "writes"
                n += missing
                for fut in concurrent.futures.as_completed(futures):
                    kind, reported, detail = fut.result()
                    counts[kind] += 1
                    if kind not in ("early", "finished"):
                        by_kind[futures[fut]] += 1
                    if futures[fut] == "purchase":
                        bought += reported
                    else:
                        reported_total += reported
                    if kind in ("lost", "damaged", "inconsistent"):
                        print("%s (%s): %s" % (kind, futures[fut], detail))
    finally:
        shutil.rmtree(base, ignore_errors=True)
    print("kills: %d, %d while writing generations (%.0f reported per kill on average) and %d around a purchase "
          "(%d after something was bought), and %d before the store existed or %d after the script ended, "
          "not counted" % (counted(), by_kind["writes"], reported_total / max(1, by_kind["writes"]),
                           by_kind["purchase"], bought, counts["early"], counts["finished"]))
    print("losses: %d, damaged stores: %d, money and ownership disagreeing: %d"
          % (counts["lost"], counts["damaged"], counts["inconsistent"]))
    sys.exit(0 if counts["lost"] == counts["damaged"] == counts["inconsistent"] == 0 else 1)


if __name__ == "__main__":
    main()
