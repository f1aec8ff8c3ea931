#!/usr/bin/env python3
"""The sun's days of geo against PyEphem (Debian's python3-ephem), an
astronomical reference: every time within a minute up to 72 degrees of
latitude and within ten beyond, the same events on every day checked.

    sun_test.py SUN_DAYS

A table of places and dates (the poles, the polar circles, the days near
the solstices and the equinoxes, the antimeridian, and places whose
events fall on the UTC day before or after), a random sweep, and a sweep
of latitudes over a year. Exits 77 (skipped) where ephem is missing.
"""
import datetime
import math
import random
import subprocess
import sys

try:
    import ephem
except ImportError:
    print("sun_test: no ephem (python3-ephem); skipped")
    sys.exit(77)

tool = sys.argv[1]
failures = []

cases = []
for lat in (0, 23.44, -23.44, 45, 51.5, -33.9, 60, 65, 66.56, 67, 69.65, 72, -72, 75, 78.2, 80,
            -66.56, -75, 89, 90, -90):
    for lon in (0, 179.9, -179.9, 139.7, -122.4):
        for date in ("2026-03-20", "2026-06-21", "2026-09-23", "2026-12-21", "2026-12-22",
                     "2026-01-15", "1901-01-01", "2099-12-31", "2024-02-29"):
            cases.append((lat, lon, date))
rng = random.Random(20261222)
for _ in range(1500):
    day = datetime.date(1901, 1, 1) + datetime.timedelta(days=rng.randrange(73048))
    cases.append((round(rng.uniform(-90, 90), 4), round(rng.uniform(-180, 180), 4),
                  day.isoformat()))
# Every fifth day of a year at latitudes 2 degrees apart: the events there
# must be those of the reference.
for lat in range(-90, 91, 2):
    for n in range(0, 365, 5):
        day = datetime.date(2026, 1, 1) + datetime.timedelta(days=n)
        cases.append((lat, 20.0, day.isoformat()))

lines = "".join(f"{lat} {lon} {date}\n" for lat, lon, date in cases)
result = subprocess.run([tool], input=lines.encode(), capture_output=True, check=True)
answers = result.stdout.decode().splitlines()
if len(answers) != len(cases):
    print(f"sun_test: {len(answers)} answers to {len(cases)} cases")
    sys.exit(1)

sun = ephem.Sun()


def observer(lat, lon):
    o = ephem.Observer()
    o.lat, o.lon = str(lat), str(lon)
    o.elevation = 0
    o.pressure = 0  # the levels below take refraction in
    return o


def minutes(when, midnight):
    return (ephem.Date(when) - midnight) * 1440.0


def altitude(o, when):
    o.date = when
    sun.compute(o)
    return math.degrees(sun.alt)


def highest(o, noon):
    """The reference's highest within half a day of noon, and when: within
    twenty minutes of noon, or near a pole the best of its altitudes an
    hour apart and the ends of the day, narrowed by golden sections."""
    low, high = noon - 20 / 1440.0, noon + 20 / 1440.0
    ends = []
    if abs(float(o.lat)) > math.radians(88):
        times = [noon + (i - 12) / 24.0 for i in range(25)]
        best = max(range(25), key=lambda i: altitude(o, times[i]))
        low, high = times[max(best - 1, 0)], times[min(best + 1, 24)]
        ends = [times[0], times[24]]
    golden = (math.sqrt(5) - 1) / 2
    a, b = high - golden * (high - low), low + golden * (high - low)
    at_a, at_b = altitude(o, a), altitude(o, b)
    for _ in range(24):
        if at_a < at_b:
            low, a, at_a = a, b, at_b
            b = low + golden * (high - low)
            at_b = altitude(o, b)
        else:
            high, b, at_b = b, a, at_a
            a = high - golden * (high - low)
            at_a = altitude(o, a)
    return max((altitude(o, t), t) for t in [(low + high) / 2] + ends)


def event(o, noon, top, level, rising):
    """The reference's crossing of `level` on the side of the highest (at
    `top`) that `rising` names, within half a day of noon, or None. At a
    pole, where no hour angle turns the sun and ephem finds no rising, the
    crossing of its altitude is looked for."""
    o.horizon = str(level)
    o.date = noon
    try:
        when = (o.previous_rising if rising else o.next_setting)(sun, use_center=True)
        if abs(when - noon) <= 0.5:
            return when
    except (ephem.AlwaysUpError, ephem.NeverUpError):
        pass
    if abs(float(o.lat)) < math.radians(89.9):
        return None
    low, high = noon + (-0.5 if rising else 0.5), top
    if not (altitude(o, low) < level <= altitude(o, high)):
        return None
    for _ in range(40):
        middle = (low + high) / 2
        if altitude(o, middle) >= level:
            high = middle
        else:
            low = middle
    return ephem.Date(high)


checked = 0
for (lat, lon, date), answer in zip(cases, answers):
    fields = answer.split()
    y, m, d = map(int, date.split("-"))
    midnight = ephem.Date(datetime.datetime(y, m, d))
    noon = midnight + float(fields[3]) / 1440.0
    tolerance = 1.0 if abs(lat) <= 72 else 10.0
    o = observer(lat, lon)
    if abs(lat) < 89.9:
        o.date = noon - 0.25
        transit = o.next_transit(sun)
        if abs(minutes(transit, midnight) - float(fields[3])) > tolerance:
            failures.append(f"{lat} {lon} {date}: noon {fields[3]}, reference "
                            f"{minutes(transit, midnight):.2f}")
    top, top_time = highest(o, noon)
    if abs(top - float(fields[6])) > 0.05:
        failures.append(f"{lat} {lon} {date}: highest {fields[6]}, reference {top:.4f}")
    for index, level, rising in ((1, -6, True), (2, -0.833, True), (4, -0.833, False),
                                 (5, -6, False)):
        reference = event(o, noon, top_time, level, rising)
        got = fields[index]
        # Where the sun only grazes the level, two good models may part:
        # the reference's altitude at the turn is then within 0.02 degrees.
        turn = altitude(o, noon - 0.5 if rising else noon + 0.5)
        grazing = abs(turn - level) < 0.02 or abs(top - level) < 0.02
        if (reference is None) != (got == "-"):
            if not grazing:
                failures.append(f"{lat} {lon} {date}: event {index} {got}, reference "
                                f"{'none' if reference is None else minutes(reference, midnight)}")
            continue
        if reference is not None and not grazing:
            checked += 1
            if abs(minutes(reference, midnight) - float(got)) > tolerance:
                failures.append(f"{lat} {lon} {date}: event {index} {got}, reference "
                                f"{minutes(reference, midnight):.2f}")

# The greyline two stations share: the reference's stretches, from its
# altitudes a minute apart and their ends found by halving, against geo's.
def twilight(o, when):
    return -6 <= altitude(o, when) <= -0.833


def stretches(a, b, midnight):
    inside = [twilight(a, midnight + i / 1440) and twilight(b, midnight + i / 1440)
              for i in range(1441)]
    found, start = [], None

    def edge(i):
        low, high = midnight + (i - 1) / 1440, midnight + i / 1440
        before = inside[i - 1]
        for _ in range(20):
            middle = (low + high) / 2
            if (twilight(a, middle) and twilight(b, middle)) == before:
                low = middle
            else:
                high = middle
        return (low + high) / 2

    for i in range(1441):
        if inside[i] and start is None:
            start = 0.0 if i == 0 else minutes(edge(i), midnight)
        if not inside[i] and start is not None:
            found.append((start, minutes(edge(i), midnight)))
            start = None
    if start is not None:
        found.append((start, 1440.0))
    return found


pairs = [((51.52, -0.125), (-33.85, 151.2), "2026-12-22"), ((51.52, -0.125), (40.7, -74.0), "2026-06-21"),
         ((69.65, 18.96), (-77.85, 166.67), "2026-03-20"), ((35.7, 139.7), (50.1, 8.6), "2026-09-23"),
         ((0.0, 179.9), (0.0, -179.9), "2026-01-15"), ((64.1, -21.9), (-54.8, -68.3), "2026-06-21"),
         # Neighbours, and one place twice, share most of their twilight.
         ((51.52, -0.125), (48.85, 2.35), "2026-12-22"), ((60.0, 10.0), (60.0, 10.0), "2026-06-10"),
         ((65.0, 25.0), (66.0, 26.0), "2026-06-01"), ((-33.85, 151.2), (-37.8, 145.0), "2026-03-01"),
         ((10.0, -170.0), (12.0, 175.0), "2026-08-08")]
for _ in range(40):
    lat, lon = round(rng.uniform(-72, 72), 3), round(rng.uniform(-180, 180), 3)
    day = datetime.date(1901, 1, 1) + datetime.timedelta(days=rng.randrange(73048))
    pairs.append(((lat, lon), (round(lat + rng.uniform(-3, 3), 3), round(lon + rng.uniform(-3, 3), 3)),
                  day.isoformat()))
for _ in range(60):
    day = datetime.date(1901, 1, 1) + datetime.timedelta(days=rng.randrange(73048))
    pairs.append(((round(rng.uniform(-72, 72), 3), round(rng.uniform(-180, 180), 3)),
                  (round(rng.uniform(-72, 72), 3), round(rng.uniform(-180, 180), 3)),
                  day.isoformat()))
lines = "".join(f"{a[0]} {a[1]} {b[0]} {b[1]} {date}\n" for a, b, date in pairs)
result = subprocess.run([tool, "pairs"], input=lines.encode(), capture_output=True, check=True)
shared = 0
for (a, b, date), answer in zip(pairs, result.stdout.decode().splitlines()):
    fields = answer.split()
    got = [(float(fields[1 + 2 * i]), float(fields[2 + 2 * i])) for i in range(int(fields[0]))]
    y, m, d = map(int, date.split("-"))
    midnight = ephem.Date(datetime.datetime(y, m, d))
    want = stretches(observer(*a), observer(*b), midnight)
    # A stretch of under two minutes may be one to either and not the
    # other, where the two models part by seconds.
    got_long = [s for s in got if s[1] - s[0] >= 2]
    want_long = [s for s in want if s[1] - s[0] >= 2]
    tolerance = 1.0 if max(abs(a[0]), abs(b[0])) <= 72 else 10.0
    if len(got_long) != len(want_long) or any(
            abs(g[0] - w[0]) > tolerance or abs(g[1] - w[1]) > tolerance
            for g, w in zip(got_long, want_long)):
        failures.append(f"greyline {a} {b} {date}: {got}, reference "
                        f"{[(round(s, 2), round(e, 2)) for s, e in want]}")
    shared += len(got_long)

print(f"sun_test: {len(cases)} days, {checked} events compared; {len(pairs)} pairs, "
      f"{shared} stretches of greyline")
if failures:
    print("\n".join(failures[:60]))
    print(f"{len(failures)} failures")
    sys.exit(1)
