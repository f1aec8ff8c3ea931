#!/usr/bin/python3
"""Throughput of the Python module's zarv.path against the command's batch
and against what a script writes today.

N random pairs of six-character locators (a fixed seed), held as Python
lists of str, as a script reads them from a log:

- zarv.path(a, b, jobs=1), and with every processor (jobs=None);
- zarv --batch on the same pairs from a file, CSV to /dev/null (the
  figure the module is held to: at most 1.5 times it on one job);
- a NumPy haversine and initial bearing over the centres decoded in
  Python, one locator at a time, as scripts do without the module (the
  decoding timed with it; only the short path, on a sphere of the same
  radius as zarv's).

Each runs RUNS times, turn about, and its best time counts: the machine's
other work only ever adds to a run's time.

    bench/python_path.py [N] [path/to/zarv] [RUNS]    (1000000, build/zarv, 5)

with PYTHONPATH at the built module (build/python/module).
"""

import math
import os
import random
import subprocess
import sys
import tempfile
import time

import numpy as np

import zarv

N = int(sys.argv[1]) if len(sys.argv) > 1 else 1_000_000
COMMAND = sys.argv[2] if len(sys.argv) > 2 else "build/zarv"
RUNS = int(sys.argv[3]) if len(sys.argv) > 3 else 5
RADIUS = 40009 / (2 * math.pi)  # zarv's sphere


def random_locator(rng):
    return (rng.choice("ABCDEFGHIJKLMNOPQR") + rng.choice("ABCDEFGHIJKLMNOPQR") +
            rng.choice("0123456789") + rng.choice("0123456789") +
            rng.choice("abcdefghijklmnopqrstuvwx") + rng.choice("abcdefghijklmnopqrstuvwx"))


def decode_in_python(locator):
    """The centre of a six-character locator, as scripts write it."""
    u = locator.upper()
    lon = (ord(u[0]) - 65) * 20 + int(u[2]) * 2 + (ord(u[4]) - 65) / 12 + 1 / 24 - 180
    lat = (ord(u[1]) - 65) * 10 + int(u[3]) + (ord(u[5]) - 65) / 24 + 1 / 48 - 90
    return lat, lon


def haversine(a, b):
    la, lo = np.radians(np.array([decode_in_python(x) for x in a]).T)
    lb, lob = np.radians(np.array([decode_in_python(x) for x in b]).T)
    dlat, dlon = lb - la, lob - lo
    h = np.sin(dlat / 2) ** 2 + np.cos(la) * np.cos(lb) * np.sin(dlon / 2) ** 2
    distance = 2 * RADIUS * np.arcsin(np.sqrt(h))
    bearing = np.degrees(np.arctan2(np.sin(dlon) * np.cos(lb),
                                    np.cos(la) * np.sin(lb) - np.sin(la) * np.cos(lb) * np.cos(dlon))) % 360
    return distance, bearing


def main():
    rng = random.Random(1)
    a = [random_locator(rng) for _ in range(N)]
    b = [random_locator(rng) for _ in range(N)]
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        f.write("".join(f"{x} {y}\n" for x, y in zip(a, b)))
        pairs = f.name

    def batch():
        with open(os.devnull, "wb") as null:
            subprocess.run([COMMAND, "--batch", pairs], stdout=null, check=True)

    runs = {
        "zarv --batch (CSV to /dev/null)": batch,
        "zarv.path, jobs=1": lambda: zarv.path(a, b, jobs=1),
        f"zarv.path, jobs=None ({os.cpu_count()} processors)": lambda: zarv.path(a, b),
        "NumPy haversine, centres decoded in Python": lambda: haversine(a, b),
    }
    best = {name: math.inf for name in runs}
    for _ in range(RUNS):
        for name, run in runs.items():
            start = time.perf_counter()
            run()
            best[name] = min(best[name], time.perf_counter() - start)
    os.unlink(pairs)

    # The haversine agrees with zarv's short path to within rounding.
    d, _ = haversine(a[:1000], b[:1000])
    assert np.allclose(d, zarv.distance(a[:1000], b[:1000]), rtol=1e-9, atol=1e-6)

    reference = best["zarv --batch (CSV to /dev/null)"]
    print(f"{N} pairs, best of {RUNS}")
    print("| run | seconds | pairs per second | ratio to --batch |")
    print("|---|---|---|---|")
    for name, seconds in best.items():
        print(f"| {name} | {seconds:.3f} | {N / seconds:,.0f} | {seconds / reference:.2f} |")


if __name__ == "__main__":
    main()
