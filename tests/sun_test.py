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


def event(o, noon, level, rising):
    """The reference's crossing of `level` on noon's side, within half a
    day of it, or None. At a pole, where no hour angle turns the sun and
    ephem finds no rising, the crossing of its altitude is looked for."""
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
    low, high = noon + (-0.5 if rising else 0.5), noon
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
    top = altitude(o, noon)
    if abs(top - float(fields[6])) > 0.05:
        failures.append(f"{lat} {lon} {date}: highest {fields[6]}, reference {top:.4f}")
    for index, level, rising in ((1, -6, True), (2, -0.833, True), (4, -0.833, False),
                                 (5, -6, False)):
        reference = event(o, noon, level, rising)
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

print(f"sun_test: {len(cases)} days, {checked} events compared")
if failures:
    print("\n".join(failures[:60]))
    print(f"{len(failures)} failures")
    sys.exit(1)
