#!/usr/bin/env python3
"""Damages a store of known values in many ways and checks what the next start
makes of each.

A store is written by the app (keys of all three types, by a script), once
closed (no -wal) and once killed after its last save (everything since it was
made in the -wal). Then, each on a fresh copy: every byte of the store's
header set to a few values, the store cut at several sizes, random bytes of
the store flipped, and bytes of the -wal (its header and random ones) flipped.
Each copy is opened with `drivingschool prefs`, and ends in one of:

    untouched      no notice, every key with its value (the damage hit nothing read)
    all back       the player told, every key back with its value
    some back      the player told, the keys that read back with their values
    value changed  the player told, a value read differs (the bytes of a value
                   itself changed: the store sees the damage, not which value)
    refused        the start failed with an error (nothing changed)
    SILENT         no notice, but a key lost or a value changed
    NOT KEPT       told, but the damaged files were not kept byte for byte

and exits non-zero if any case is SILENT or NOT KEPT.

    tools/damage_sweep.py [--flips 300] [--jobs 8] [--seed 1]
"""
import argparse
import collections
import concurrent.futures
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
APP = os.path.join(ROOT, "build", "drivingschool")
KEYS = 240


def write_script(path, keep_running):
    with open(path, "w") as f:
        for i in range(KEYS):
            if i % 3 == 0:
                f.write("set int sweep%03d %d\n" % (i, i * 7 - 300))
            elif i % 3 == 1:
                f.write("set float sweep%03d %s\n" % (i, i / 8))
            else:
                f.write("set string sweep%03d text %d %s\n" % (i, i, "x" * (i % 50)))
            if i % 40 == 39:
                f.write("frames 1\n")  # several saves, so the -wal holds several transactions
        f.write("frames 1\nprint sweep000\n")
        if keep_running:
            f.write("wait 100000\n")


def read_store(data):
    r = subprocess.run([APP, "prefs", "--data", data], capture_output=True)
    out = r.stdout.decode("utf-8", "replace")
    keys = dict(line.split(" = ", 1) for line in out.splitlines() if " = " in line and not line.startswith("notice"))
    return r.returncode, "was damaged" in out, keys, (out + r.stderr.decode("utf-8", "replace"))[-300:]


def make_base(base, with_wal):
    data = os.path.join(base, "wal" if with_wal else "closed")
    script = os.path.join(base, "make%d.txt" % with_wal)
    write_script(script, with_wal)
    # The test track: no scene load of its own empties the -wal while it runs.
    p = subprocess.Popen([APP, "--data", data, "--scene", "100", "--script", script], stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT)
    for line in p.stdout:
        if b"sweep000 = " in line:
            break
    if with_wal:
        p.send_signal(signal.SIGKILL)
    p.wait()
    files = {}
    for name in ("prefs.db", "prefs.db-wal"):
        path = os.path.join(data, name)
        if os.path.exists(path):
            with open(path, "rb") as f:
                files[name] = f.read()
    # The values the store holds, read from a copy.
    copy = os.path.join(base, "copy%d" % with_wal)
    shutil.copytree(data, copy)
    rc, told, keys, _ = read_store(copy)
    assert rc == 0 and not told and len([k for k in keys if k.startswith("sweep")]) == KEYS, (rc, told, len(keys))
    return files, keys


def one_case(n, base, group, name, files, expected):
    data = os.path.join(base, "case%d" % n)
    os.makedirs(data)
    for fname, content in files.items():
        with open(os.path.join(data, fname), "wb") as f:
            f.write(content)
    rc, told, keys, tail = read_store(data)
    outcome = None
    if rc != 0:
        outcome = "refused"
    else:
        missing = [k for k in expected if k not in keys]
        changed = [k for k in expected if k in keys and keys[k] != expected[k]] + [k for k in keys if k not in expected]
        if not told:
            outcome = "SILENT" if missing or changed else "untouched"
        else:
            kept = True
            aside = [f for f in os.listdir(data) if f.startswith("prefs-damaged-") and f.endswith(".db")]
            if len(aside) != 1:
                kept = False
            else:
                for fname, content in files.items():
                    path = os.path.join(data, aside[0] + fname[len("prefs.db"):])
                    if not os.path.exists(path) or open(path, "rb").read() != content:
                        kept = False
            if not kept:
                outcome = "NOT KEPT"
            elif changed:
                outcome = "value changed"
            elif missing:
                outcome = "some back"
            else:
                outcome = "all back"
    shutil.rmtree(data, ignore_errors=True)
    return group, name, outcome, tail


def cases(closed, wal, rng, flips):
    db = closed["prefs.db"]
    for at in range(100):
        for value in sorted({0x00, 0xFF, db[at] ^ 0x01, db[at] ^ 0x80} - {db[at]}):
            yield "header byte", "byte %d = %d" % (at, value), {"prefs.db": db[:at] + bytes([value]) + db[at + 1:]}
    for size in sorted({1, 50, 99, 100, 512, 4095, 4096, 4097, len(db) // 3, len(db) // 2, len(db) - 4096,
                        len(db) - 4095, len(db) - 1}):
        if 0 < size < len(db):
            yield "truncation", "cut to %d of %d" % (size, len(db)), {"prefs.db": db[:size]}
    for _ in range(flips):
        at = rng.randrange(len(db))
        bit = 1 << rng.randrange(8)
        yield "store byte flip", "byte %d ^ %d" % (at, bit), {"prefs.db": db[:at] + bytes([db[at] ^ bit]) + db[at + 1:]}
    w = wal["prefs.db-wal"]
    for at in list(range(32)) + [rng.randrange(32, len(w)) for _ in range(flips)]:
        bit = 1 << rng.randrange(8)
        yield "-wal byte flip", "-wal byte %d ^ %d" % (at, bit), {
            "prefs.db": wal["prefs.db"], "prefs.db-wal": w[:at] + bytes([w[at] ^ bit]) + w[at + 1:]}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--flips", type=int, default=300)
    ap.add_argument("--jobs", type=int, default=8)
    ap.add_argument("--seed", type=int, default=1)
    args = ap.parse_args()
    if not os.path.exists(APP):
        sys.exit("build first: tools/build.sh")
    base = tempfile.mkdtemp(prefix="damage_sweep_")
    try:
        closed, expected = make_base(base, False)
        wal, wal_expected = make_base(base, True)
        assert "prefs.db-wal" in wal and len(wal["prefs.db-wal"]) > 32, "the killed run left no -wal"
        assert expected == wal_expected
        rng = random.Random(args.seed)
        table = collections.defaultdict(collections.Counter)
        bad = []
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            futures = [pool.submit(one_case, n, base, g, name, files, expected)
                       for n, (g, name, files) in enumerate(cases(closed, wal, rng, args.flips))]
            for fut in concurrent.futures.as_completed(futures):
                group, name, outcome, tail = fut.result()
                table[group][outcome] += 1
                if outcome in ("SILENT", "NOT KEPT"):
                    bad.append("%s: %s: %s\n  %s" % (group, name, outcome, tail.replace("\n", "\n  ")))
    finally:
        shutil.rmtree(base, ignore_errors=True)
    outcomes = ["untouched", "all back", "some back", "value changed", "refused", "SILENT", "NOT KEPT"]
    print("| damage | cases | " + " | ".join(outcomes) + " |")
    print("|---|---|" + "---|" * len(outcomes))
    for group in ("header byte", "truncation", "store byte flip", "-wal byte flip"):
        c = table[group]
        print("| %s | %d | " % (group, sum(c.values())) + " | ".join(str(c[o]) for o in outcomes) + " |")
    for line in bad:
        print(line)
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
