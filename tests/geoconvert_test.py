#!/usr/bin/env python3
"""Positions in every notation against GeographicLib's GeoConvert.

Usage: geoconvert_test.py ZARV

Each text is given to zarv --locate (on the command line, and as lines of a
batch) and to GeoConvert, and must give one locator: that of the exact value
the text stands for (worked out here from the integers it was made from),
the one zarv gives for that value written as a decimal, and the one zarv
gives for GeoConvert's decimal wherever no edge lies between that and the
exact value. GeoConvert must read each text as that value too, to within its
own rounding, and zarv must give the double nearest to it. The texts are
GeoConvert's documented forms, the marks people paste, a sweep with a
fixed seed of texts on the edges of cells and a ten-millionth of a second
either side, and random positions as phones and map sites show them (a
blank before the hemisphere letter or after it, marked parts apart, a
comma or a blank between the angles), which zarv reads in a batch, as
several words and as one word. Exits 77 where GeoConvert is missing.
"""

import json
import math
import random
import shutil
import subprocess
import sys
from fractions import Fraction

ZARV = sys.argv[1]
GEOCONVERT = shutil.which("GeoConvert")
if GEOCONVERT is None:
    print("GeoConvert is missing: install Debian's geographiclib-tools")
    sys.exit(77)

failures = []


def fail(message):
    failures.append(message)
    if len(failures) <= 20:
        print("FAIL:", message)


# Cells of ten-character locators: 1/5760 degree of latitude, 1/2880 of
# longitude, counted from the south pole and from 180 W.
FIELD = "ABCDEFGHIJKLMNOPQR"
SUB = "ABCDEFGHIJKLMNOPQRSTUVWX"


def cell(value, limit, per_degree):
    return math.floor((value + limit) * per_degree)


def locator(lat, lon):
    """The locator of an exact position, by the rule of the north and east."""
    row = min(cell(lat, 90, 5760), 180 * 5760 - 1)
    col = cell(lon, 180, 2880) % (360 * 2880)
    out = [""] * 10
    for i, radix, letters in ((8, 24, SUB), (6, 10, None), (4, 24, SUB), (2, 10, None),
                              (0, 18, FIELD)):
        out[i] = letters[col % radix] if letters else str(col % radix)
        out[i + 1] = letters[row % radix] if letters else str(row % radix)
        col //= radix
        row //= radix
    return "".join(out)


def decimal(value, places=40):
    """A decimal text of `value`: exact where it has one, else rounded up
    at `places`, which keeps it in the cell of the value."""
    scaled = math.ceil(value * 10 ** places)
    sign = "-" if scaled < 0 else ""
    whole, fraction = divmod(abs(scaled), 10 ** places)
    text = f"{sign}{whole}.{fraction:0{places}d}".rstrip("0")
    return text[:-1] if text.endswith(".") else text


def dms_parts(seconds_e7):
    """Degrees, minutes, whole seconds and seven decimals of an angle given
    in ten-millionths of a second (not negative)."""
    seconds, fraction = divmod(seconds_e7, 10 ** 7)
    return seconds // 3600, seconds // 60 % 60, seconds % 60, fraction


# The marks of degrees, minutes and seconds a text may use.
MARKS = [("d", "'", '"'), ("\u00b0", "'", '"'), ("\u00b0", "\u2032", "\u2033"),
         ("\u00b0", "\u2019", "\u201d"), ("d", "'", "''"), ("\u00b0", "\u00b4", "\u2033")]


def angle_text(seconds_e7, negative, axis, style):
    """An angle of `seconds_e7` ten-millionths of a second in one of the
    notations, with its sign or hemisphere letter; and its exact value."""
    value = Fraction(seconds_e7, 3600 * 10 ** 7) * (-1 if negative else 1)
    d, m, s, f = dms_parts(seconds_e7)
    letter = ("S" if negative else "N") if axis == "lat" else ("W" if negative else "E")
    kind = style % 5
    if kind == 0:  # colons, a sign
        text = f"{'-' if negative else '+' if style % 2 else ''}{d}:{m}:{s}.{f:07d}"
    elif kind == 1:  # marks, the letter after
        dm, mm, sm = MARKS[style % len(MARKS)]
        text = f"{d}{dm}{m}{mm}{s}.{f:07d}{sm}{letter}"
    elif kind == 2:  # marks, the letter in front, the last mark left out
        dm, mm, _ = MARKS[style % len(MARKS)]
        text = f"{letter}{d}{dm}{m}{mm}{s}.{f:07d}"
    elif kind == 3:  # decimal minutes, where the value has them in few digits
        minutes = Fraction(seconds_e7, 60 * 10 ** 7)
        if (minutes * 10 ** 9).denominator != 1:
            return angle_text(seconds_e7, negative, axis, style + 1)
        whole = int(minutes)
        digits = f"{int((minutes - whole) * 10 ** 9):09d}"
        text = f"{letter}{whole // 60}d{whole % 60}.{digits}'"
    else:  # colons, the letter after
        text = f"{d}:{m}:{s}.{f:07d}{letter}"
    return text, value


def sweep(rng, count):
    """Texts of positions on edges of cells and a hair either side."""
    cases = []
    for i in range(count):
        lat_edge = rng.randrange(0, 90 * 5760)  # in 1/5760 degree
        lon_edge = rng.randrange(0, 180 * 2880)
        lat_e7 = max(0, lat_edge * 6250000 + rng.choice((-1, 0, 0, 1)))
        lon_e7 = max(0, lon_edge * 12500000 + rng.choice((-1, 0, 0, 1)))
        lat_text, lat = angle_text(lat_e7, rng.random() < 0.5, "lat", rng.randrange(30))
        lon_text, lon = angle_text(lon_e7, rng.random() < 0.5, "lon", rng.randrange(30))
        # Longitude first where both carry letters, now and then.
        letters = lat_text[-1] in "NS" or lat_text[0] in "NS"
        if letters and (lon_text[-1] in "EW" or lon_text[0] in "EW") and i % 3 == 0:
            cases.append(((lon_text, lat_text), lat, lon))
        else:
            cases.append(((lat_text, lon_text), lat, lon))
    return cases


# The marks phones and map sites write: Apple Maps' primes, and the ASCII
# quotes of the sites that copy a position as text.
PHONE_MARKS = [("\u00b0", "\u2032", "\u2033"), ("\u00b0", "'", '"')]


def phone_angle(rng, form, axis, marks):
    """A random angle in one of the forms phones and map sites show, the
    hemisphere letter apart from the number; and its exact value."""
    limit = 90 if axis == "lat" else 180
    negative = rng.random() < 0.5
    letter = ("S" if negative else "N") if axis == "lat" else ("W" if negative else "E")
    if form == "decimal":  # Apple Maps: 52.52000° N
        places = rng.choice((5, 6))
        units = rng.randrange(limit * 10 ** places + 1)
        value = Fraction(units, 10 ** places)
        text = f"{units // 10 ** places}.{units % 10 ** places:0{places}d}\u00b0 {letter}"
    elif form == "minutes":  # GPS receivers and geocaching: N 52° 31.200', E 013° 22.500'
        units = rng.randrange(limit * 60000 + 1)  # thousandths of a minute
        degrees, rest = divmod(units, 60000)
        value = Fraction(units, 60000)
        text = (f"{letter} {degrees:0{2 if axis == 'lat' else 3}d}\u00b0 "
                f"{rest // 1000:02d}.{rest % 1000:03d}'")
    else:  # degrees, minutes and seconds, whole or with decimals
        places = rng.choice((0, 0, 1, 2))
        units = rng.randrange(limit * 3600 * 10 ** places + 1)
        seconds, fraction = divmod(units, 10 ** places)
        value = Fraction(units, 3600 * 10 ** places)
        d, m, sec = seconds // 3600, seconds // 60 % 60, seconds % 60
        sec = f"{sec}.{fraction:0{places}d}" if places else str(sec)
        dm, mm, sm = marks
        if form == "dms":  # Apple Maps: 52°31′12″ N
            text = f"{d}{dm}{m}{mm}{sec}{sm} {letter}"
        elif form == "dms apart":  # 52° 31′ 12″ N
            text = f"{d}{dm} {m}{mm} {sec}{sm} {letter}"
        else:  # N 52° 31' 12"
            text = f"{letter} {d}{dm} {m}{mm} {sec}{sm}"
    return text, -value if negative else value


def phone_cases(rng, count):
    """Random positions in each phone form, latitude first as they show
    them, the angles apart by a blank or by a comma and a blank: the words
    (the text split at its blanks), the exact values, and the text as
    GeoConvert reads it, each angle one word without its blanks."""
    cases = [
        ("52\u00b031\u203212\u2033 N 13\u00b022\u203230\u2033 E", 52 + F(31, 60) + F(12, 3600),
         13 + F(22, 60) + F(30, 3600), "52\u00b031\u203212\u2033N 13\u00b022\u203230\u2033E"),
        ("52.52000\u00b0 N, 13.37500\u00b0 E", F(5252, 100), F(13375, 1000), "52.52000\u00b0N, 13.37500\u00b0E"),
        ("N 52\u00b0 31.200' E 13\u00b0 22.500'", 52 + F(312, 600), 13 + F(225, 600),
         "N52\u00b031.200' E13\u00b022.500'"),
    ]
    for i in range(count):
        form = ("decimal", "minutes", "dms", "dms apart", "dms front")[i % 5]
        marks = PHONE_MARKS[i // 10 % 2]
        lat_text, lat = phone_angle(rng, form, "lat", marks)
        lon_text, lon = phone_angle(rng, form, "lon", marks)
        between = ", " if i // 5 % 2 else " "
        cases.append((lat_text + between + lon_text, lat, lon,
                      lat_text.replace(" ", "") + between + lon_text.replace(" ", "")))
    return [(tuple(text.split(" ")), lat, lon, normalised) for text, lat, lon, normalised in cases]


F = Fraction
# GeoConvert's documented forms and the marks people paste, with the exact
# values they stand for.
documented = [
    (("33.3", "44.4"), F(333, 10), F(444, 10)),
    (("E44.4", "N33.3"), F(333, 10), F(444, 10)),
    (("33d18'N", "44d24'E"), F(333, 10), F(444, 10)),
    (("44d24", "33d18N"), F(333, 10), F(444, 10)),
    (("33:18", "+44:24"), F(333, 10), F(444, 10)),
    (("52\u00b031'15\"N", "13\u00b022'30\"E"), 52 + F(31, 60) + F(15, 3600), 13 + F(22, 60) + F(30, 3600)),
    (("52d31'15\"N", "13d22'30\"E"), 52 + F(31, 60) + F(15, 3600), 13 + F(22, 60) + F(30, 3600)),
    (("52\u00b031\u203215\u2033N", "13\u00b022\u203230\u2033E"), 52 + F(31, 60) + F(15, 3600), 13 + F(22, 60) + F(30, 3600)),
    (("52\u00b031\u201915\u201dN", "13\u00b022\u201930\u201dE"), 52 + F(31, 60) + F(15, 3600), 13 + F(22, 60) + F(30, 3600)),
    (("52\u00b031'15''N", "13\u00b022'30''E"), 52 + F(31, 60) + F(15, 3600), 13 + F(22, 60) + F(30, 3600)),
    (("52\u00b031.25'N", "13\u00b022.5'E"), 52 + F(3125, 6000), 13 + F(225, 600)),
    (("52:31.25", "13:22.5"), 52 + F(3125, 6000), 13 + F(225, 600)),
    (("N52.5208", "E13.375"), F(525208, 10000), F(13375, 1000)),
    (("52.5208,", "13.375"), F(525208, 10000), F(13375, 1000)),
    (("52:30N", "13W"), F(105, 2), F(-13)),
    (("-33:18:36", "44d24'36\"W"), -(33 + F(18, 60) + F(36, 3600)), -(44 + F(24, 60) + F(36, 3600))),
    (("90:00:00", "180d"), F(90), F(180)),
    (("s90", "w180"), F(-90), F(-180)),
    (("52:32:30", "0:05"), 52 + F(325, 600), F(5, 60)),  # an edge no decimal holds
    (("52:32:29.9999999", "0:04:59.9999999"), 52 + F(325, 600) - F(1, 36 * 10 ** 9), F(5, 60) - F(1, 36 * 10 ** 9)),
]


def geoconvert(lines):
    run = subprocess.run([GEOCONVERT, "-p", "9"], input="\n".join(lines) + "\n",
                         capture_output=True, text=True, check=True)
    out = run.stdout.splitlines()
    assert len(out) == len(lines), run.stdout
    return out


def zarv_batch(lines):
    run = subprocess.run([ZARV, "--batch", "--locate", "--precision=10", "--format=json"],
                         input=("\n".join(lines) + "\n").encode(), capture_output=True)
    answers = [json.loads(line) for line in run.stdout.decode().splitlines()]
    assert len(answers) == len(lines), run.stdout
    return answers


def main():
    rng = random.Random(20261225)
    phones = phone_cases(rng, 400)
    cases = documented + sweep(rng, 3000) + [(words, lat, lon) for words, lat, lon, _ in phones]
    lines = [" ".join(words) for words, _, _ in cases]
    # GeoConvert takes an angle as one word: the phone forms lose the
    # blanks within their angles for it.
    converted = geoconvert(lines[:len(cases) - len(phones)] + [text for *_, text in phones])
    answers = zarv_batch(lines)
    exact_texts = [f"{decimal(lat)} {decimal(lon)}" for _, lat, lon in cases]
    of_exact = zarv_batch(exact_texts)
    gc_texts, gc_values = [], []
    for line, out in zip(lines, converted):
        parts = out.split()
        if len(parts) != 2 or parts[0] == "ERROR:":
            fail(f"GeoConvert refuses {line!r}: {out}")
            parts = ["0", "0"]
        gc_texts.append(" ".join(parts))
        gc_values.append((Fraction(parts[0]), Fraction(parts[1])))
    of_geoconvert = zarv_batch(gc_texts)

    near_edges = 0
    for i, (words, lat, lon) in enumerate(cases):
        line = lines[i]
        want = locator(lat, lon)
        got = answers[i]
        if got.get("locator") != want:
            fail(f"{line!r}: zarv gives {got}, the exact value {want}")
            continue
        if got["latitude"] != float(lat) or got["longitude"] != float(lon):
            fail(f"{line!r}: zarv gives {got}, not the doubles nearest "
                 f"{float(lat)!r} {float(lon)!r}")
        if of_exact[i].get("locator") != want:
            fail(f"{line!r}: its exact decimal {exact_texts[i]!r} gives {of_exact[i]}")
        gc_lat, gc_lon = gc_values[i]
        # GeoConvert's 14 decimals of its own double: a rounding apart.
        if abs(gc_lat - lat) > 1e-12 or abs(gc_lon - lon) > 1e-12:
            fail(f"{line!r}: GeoConvert reads {gc_texts[i]}, the exact value is "
                 f"{float(lat)} {float(lon)}")
            continue
        if locator(gc_lat, gc_lon) == want:
            if of_geoconvert[i].get("locator") != want:
                fail(f"{line!r}: GeoConvert's {gc_texts[i]!r} gives {of_geoconvert[i]}")
        else:
            # An edge between GeoConvert's rounding and the exact value:
            # only a text on an edge or a hair from one has it.
            near_edges += 1
            on_edge = lambda v, lim, per: abs(v * per - round(v * per)) < 1e-8
            if not (on_edge(lat, 90, 5760) or on_edge(lon, 180, 2880)):
                fail(f"{line!r}: GeoConvert's {gc_texts[i]!r} lies in another cell, "
                     "far from any edge")

    # The documented forms on the command line too, as words.
    for words, lat, lon in documented:
        run = subprocess.run([ZARV, "--locate", "--precision=10", "--format=json", *words],
                             capture_output=True)
        got = json.loads(run.stdout)
        if got.get("locator") != locator(lat, lon) or run.returncode != 0:
            fail(f"{words!r} on the command line: {got}")

    # The phone forms on the command line, as the words a shell makes of
    # them and as one quoted word: the batch's answer each time.
    for words, lat, lon, _ in phones:
        want = {"latitude": float(lat), "longitude": float(lon), "locator": locator(lat, lon)}
        for given in (list(words), [" ".join(words)]):
            run = subprocess.run([ZARV, "--locate", "--precision=10", "--format=json", *given],
                                 capture_output=True)
            try:
                got = json.loads(run.stdout)
            except ValueError:
                got = run.stdout[:80]
            if got != want or run.returncode != 0 or run.stderr:
                fail(f"{given!r} on the command line: {got!r}, status {run.returncode}, "
                     f"not {want}")

    # Each sweep must have met edges, and most texts GeoConvert's decimal
    # in the same cell as the exact value.
    if near_edges == 0 or near_edges > len(cases) // 2:
        fail(f"{near_edges} of {len(cases)} texts have an edge by GeoConvert's decimal")
    if failures:
        print(f"{len(failures)} failures")
        return 1
    print(f"{len(cases)} texts, {near_edges} of them with an edge by GeoConvert's rounding")
    return 0


sys.exit(main())
