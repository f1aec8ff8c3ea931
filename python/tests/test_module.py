"""The module zarv held to the command's JSON answers, bit for bit, on
random inputs of every length and earth, as one value and as arrays."""

import datetime
import json
import math
from fractions import Fraction

import numpy as np
import pandas as pd
import pytest

import zarv
from conftest import random_locator, random_locators

PATH_KEYS = ["distance_km", "bearing_ab", "bearing_ba",
             "long_path_distance_km", "long_path_bearing_ab", "long_path_bearing_ba"]
SUN_KEYS = ["state", "dawn", "sunrise", "noon", "sunset", "dusk", "max_altitude"]


def same(got, want):
    """Equal to the bit: the JSON's null is NaN, and -0 is not 0."""
    if want is None:
        return got is None or (isinstance(got, float) and math.isnan(got))
    if isinstance(want, float) or isinstance(got, float):
        return float(got) == float(want) and math.copysign(1, got) == math.copysign(1, want)
    return got == want


def assert_rows(got, answers, keys, words):
    """Each row of the module's arrays (a dict of them) against the
    command's answer for the same words."""
    for i, answer in enumerate(answers):
        assert "error" not in answer, (words[i], answer)
        for k in keys:
            assert same(got[k][i], answer[k]), (words[i], k, got[k][i], answer[k])


# Pairs every earth answers in its own way: one place twice, centres exactly
# opposite, across 180 degrees, at the poles, B near A's antipode.
SPECIAL_PAIRS = [
    ("IO91WM", "IO91WM"), ("AA", "JR"), ("JJ00AA", "AI09AX"), ("RR99XX", "AR00AA"),
    ("JR", "JR"), ("AA00AA", "RR99XX99XX"), ("IO91WM", "rf80ld"), ("JJ00", "AI09"),
    ("JJ44MM55NN", "JJ44MM55NO"), ("KP20LE", "kp21le"), ("AR09XX", "RR09AX"), ("JI", "JJ"),
]


def test_decode_against_the_command(command, rng):
    words = random_locators(rng, 3000) + ["AA", "rr", "RR99XX99XX", "aa00aa00aa", "JJ00AA"]
    lat, lon = zarv.decode(words)
    answers = command.batch(words)
    assert_rows({"latitude": lat, "longitude": lon}, answers, ["latitude", "longitude"], words)
    for i in range(0, len(words), 37):
        assert all(map(same, zarv.decode(words[i]), (lat[i], lon[i])))


@pytest.mark.parametrize("earth,option", [
    ("sphere", "sphere"), ("wgs84", "wgs84"), ("WGS84", "WGS84"), (6371, "6371"), (6371.291, "6371.291"),
    (0.000001, "0.000001"), (100000, "100000"), ("6365", "6365")])
def test_path_against_the_command(command, rng, earth, option):
    pairs = SPECIAL_PAIRS + [(random_locator(rng, rng.choice((2, 4, 6, 8, 10))),
                              random_locator(rng, rng.choice((2, 4, 6, 8, 10)))) for _ in range(1500)]
    a, b = [p[0] for p in pairs], [p[1] for p in pairs]
    got = zarv.path(a, b, earth=earth)
    answers = command.batch([f"{x} {y}" for x, y in pairs], f"--earth={option}")
    assert_rows(got, answers, PATH_KEYS, pairs)
    distance = zarv.distance(a, b, earth)
    assert all(same(d, w["distance_km"]) for d, w in zip(distance, answers))
    # One pair at a time, as the command line asks it.
    for x, y in pairs[:len(SPECIAL_PAIRS) + 8]:
        one, want = zarv.path(x, y, earth), command.json(f"--earth={option}", x, y)
        assert sorted(one) == sorted(PATH_KEYS)
        assert all(same(one[k], want[k]) for k in PATH_KEYS), (x, y, one, want)
        assert same(zarv.distance(x, y, earth=earth), want["distance_km"])


def decimal(rng, low, high):
    """A decimal as a script writes one, with no exponent, which the
    command's --locate does not read."""
    while True:
        text = repr(round(rng.uniform(low, high), rng.randrange(0, 13)))
        if "e" not in text:
            return text


# Cells a degree at each length, of latitude and of longitude.
CELLS = {2: (Fraction(1, 10), Fraction(1, 20)), 4: (1, Fraction(1, 2)), 6: (24, 12), 8: (240, 120),
         10: (5760, 2880)}


def double_decides(text, cells):
    """Whether the double of a decimal lies in the decimal's own cell: it
    does but where the decimal is an edge the double misses (-168.3 is one
    at 8 characters, its double a little west of it), as encode takes
    the double and the command the decimal."""
    exact = Fraction(text)
    return (exact * cells).denominator != 1 or Fraction(float(text)) == exact


@pytest.mark.parametrize("length", [2, 4, 6, 8, 10])
def test_encode_against_the_command(command, rng, length):
    bounds = [("90", "180"), ("-90", "-180"), ("0", "0"), ("51.5", "-0.125"), ("-89.5", "179.99999999999997"),
              ("0.5", "-180"), ("45", "90")]
    texts = bounds + [(decimal(rng, -90, 90), decimal(rng, -180, 180)) for _ in range(1500)]
    lat_cells, lon_cells = CELLS[length]
    texts = [t for t in texts if double_decides(t[0], lat_cells) and double_decides(t[1], lon_cells)]
    assert len(texts) > 1200
    lat = [float(t[0]) for t in texts]
    lon = np.array([float(t[1]) for t in texts])
    got = zarv.encode(lat, lon, length)
    answers = command.batch([f"{x} {y}" for x, y in texts], "--locate", f"--precision={length}")
    assert_rows({"locator": got}, answers, ["locator"], texts)
    for i in range(0, len(texts), 41):
        assert zarv.encode(lat[i], lon[i], length=length) == got[i]


# Positions in the notations --locate reads, each given to the command as
# the words the text has.
POSITIONS = [
    "51.52 -0.125", "51.52N 0.125W", "51.52n 0.125w", "N51.52 W0.125", "51,52 13,4",
    "51°31'12\"N 0°7'30\"W", "51d31'12\"N 0d7.5'W", "51:31:12 -0:07:30",
    "N051 31.250 W000 07.500", "52°31′12″ N 13°22′30″ E", "52.52000° N, 13.37500° E",
    "N 52° 31.200' E 13° 22.500'", "-33.8688 151.2093", "90 180", "-90 -180", "0.0015625 0",
    "40.7128N 74.0060W", "S33.8688 E151.2093", "0 0", "89.999999999 -179.999999999",
]


@pytest.mark.parametrize("length", [2, 6, 10])
def test_locate_against_the_command(command, rng, length):
    got = zarv.locate(POSITIONS, length)
    for text, locator in zip(POSITIONS, got):
        want = command.json("--locate", f"--precision={length}", *text.split(" "), status=(0, 1))
        if "error" in want:
            assert locator is None, (text, want)
            with pytest.raises(ValueError):
                zarv.locate(text, length)
        else:
            assert locator == want["locator"] == zarv.locate(text, length=length), text
    texts = [f"{decimal(rng, -90, 90)} {decimal(rng, -180, 180)}" for _ in range(1500)]
    got = zarv.locate(pd.Series(texts), length)
    answers = command.batch(texts, "--locate", f"--precision={length}")
    assert_rows({"locator": got}, answers, ["locator"], texts)


def edi_log(station, others):
    """A contest log from `station` with a contact with each of `others`,
    each a station of its own."""
    records = [f"260622;{1000 + i % 60:04d};T{i}AA;1;59;{i:03d};59;{i:03d};;{loc};;;;;"
               for i, loc in enumerate(others)]
    return "\n".join(["[REG1TEST;1]", "PCall=OZ1TST", f"PWWLo={station}", "CQSOs=;1",
                      f"[QSORecords;{len(records)}]", *records, "[END;]", ""])


@pytest.mark.parametrize("rule", ["iaru", "truncate", "commenced", "round"])
def test_points_against_the_command(command, rng, tmp_path, rule):
    for station in [random_locator(rng, 6), "IO91WM", "JO65", random_locator(rng, 4)]:
        others = [station, station[:4], "AA00AA", "RR99XX"] + random_locators(rng, 400, (4, 6))
        multiplier = rng.choice((1, 2, 7, 1000))
        log = tmp_path / "log.edi"
        log.write_text(edi_log(station, others))
        answers = [json.loads(line) for line in command.run(
            "--edi", "--format=json", f"--rule={rule}", f"--multiplier={multiplier}", str(log)).splitlines()]
        got = zarv.points(station, others, rule, multiplier)
        assert len(answers) == len(others)
        for i, answer in enumerate(answers):
            assert got[i] == answer["points"], (station, others[i], rule, multiplier)
        for i in range(0, len(others), 53):
            assert zarv.points(station, others[i], rule=rule, multiplier=multiplier) == answer_points(answers, i)
    # Only the first six characters count.
    a, b = random_locators(rng, 200, (8, 10)), random_locators(rng, 200, (8, 10))
    np.testing.assert_array_equal(zarv.points(a, b, rule), zarv.points([x[:6] for x in a], [y[:6] for y in b], rule))


def answer_points(answers, i):
    return answers[i]["points"]


@pytest.mark.parametrize("date", ["2026-06-21", "2026-12-21", "2026-03-20", "1901-01-01", "2099-12-31"])
def test_sun_against_the_command(command, rng, date):
    words = random_locators(rng, 400) + ["KP20LE", "JR", "AA", "IQ50", "RR99XX99XX", "KQ", "JJ00AA"]
    day = datetime.date.fromisoformat(date)
    got = zarv.sun(words, day)
    answers = command.batch(words, "--sun", f"--date={date}")
    assert_rows(got, answers, SUN_KEYS, words)
    for i in range(0, len(words), 29):
        one = zarv.sun(words[i], date)
        assert sorted(one) == sorted(SUN_KEYS)
        assert all(same(one[k], answers[i][k]) for k in SUN_KEYS)


def test_sun_with_a_date_a_row(command, rng):
    dates = ["2026-06-21", "2026-12-21", "2000-02-29"]
    words = random_locators(rng, 300)
    days = [dates[i % 3] for i in range(len(words))]
    got = zarv.sun(words, days)
    for date in dates:
        rows = [i for i in range(len(words)) if days[i] == date]
        answers = command.batch([words[i] for i in rows], "--sun", f"--date={date}")
        assert_rows({k: [got[k][i] for i in rows] for k in SUN_KEYS}, answers, SUN_KEYS, words)


# Each function on an array and one element at a time, with arguments
# such that some rows fail.
def arguments(rng):
    a = random_locators(rng, 300) + ["sa00aa", "", "IO91W", "IO91WM "]
    b = random_locators(rng, len(a))
    return {
        "decode": ((a,), {}),
        "path": ((a, b, "wgs84"), {}),
        "distance": ((a, b, 6365), {}),
        "points": ((a, b, "commenced", 3), {}),
        "locate": (([f"{rng.uniform(-95, 95):.6f} {rng.uniform(-190, 190):.6f}" for _ in a], 8), {}),
        "encode": (([rng.uniform(-95, 95) for _ in a], [rng.uniform(-185, 185) for _ in a], 10), {}),
        "sun": ((a, "2026-12-22"), {}),
    }


def element(answer, i):
    if isinstance(answer, dict):
        return {k: element(v, i) for k, v in answer.items()}
    if isinstance(answer, tuple):
        return tuple(element(v, i) for v in answer)
    return answer[i]


def equal(x, y):
    if isinstance(x, dict):
        return x.keys() == y.keys() and all(equal(x[k], y[k]) for k in x)
    if isinstance(x, tuple):
        return len(x) == len(y) and all(map(equal, x, y))
    return same(x, y)


@pytest.mark.parametrize("name", ["decode", "path", "distance", "points", "locate", "encode", "sun"])
def test_vectorised_equals_scalar(rng, name):
    args, kwargs = arguments(rng)[name]
    function = getattr(zarv, name)
    answer = function(*args, **kwargs)
    failed = 0
    for i in range(len(args[0])):
        one = [x[i] if isinstance(x, list) else x for x in args]
        try:
            scalar = function(*one, **kwargs)
        except ValueError:
            failed += 1
            nothing = element(answer, i)
            values = nothing.values() if isinstance(nothing, dict) else (
                nothing if isinstance(nothing, tuple) else [nothing])
            assert all(same(v, None) for v in values), (name, one, nothing)
            continue
        if name == "points":
            assert isinstance(scalar, int)
        assert equal(element(answer, i), scalar), (name, one)
    assert 0 < failed < len(args[0]) // 2, (name, failed)


@pytest.mark.parametrize("kind", ["list", "tuple", "unicode array", "object array", "series"])
def test_array_likes_alike(rng, kind):
    a, b = random_locators(rng, 500), random_locators(rng, 500)
    want = zarv.path(a, b)
    index = pd.Index([f"q{i}" for i in range(len(a))])
    convert = {
        "list": list, "tuple": tuple, "unicode array": np.array,
        "object array": lambda x: np.array(x, dtype=object),
        "series": lambda x: pd.Series(x, index=index),
    }[kind]
    got = zarv.path(convert(a), convert(b))
    for k in PATH_KEYS:
        if kind == "series":
            assert isinstance(got[k], pd.Series) and got[k].index.equals(index) and got[k].name == k
        else:
            assert isinstance(got[k], np.ndarray) and got[k].dtype == np.float64
        np.testing.assert_array_equal(np.asarray(got[k]), want[k])
    lat, lon = zarv.decode(convert(a))
    np.testing.assert_array_equal(np.asarray(lat), zarv.decode(a)[0])
    located = zarv.encode(pd.Series(np.asarray(lat), index=index) if kind == "series" else convert(list(lat)),
                          convert(list(lon)), 2)
    assert [str(x) for x in located] == [x[:2].upper() for x in a]


def test_one_station_to_many(rng):
    b = random_locators(rng, 1000)
    np.testing.assert_array_equal(zarv.distance("IO91WM", b), zarv.distance(["IO91WM"] * len(b), b))
    np.testing.assert_array_equal(zarv.points(b, "JO40HC"), zarv.points(b, ["JO40HC"] * len(b)))
    s = zarv.path(pd.Series(b, index=range(5, 1005)), "JN58")
    assert list(s["bearing_ab"].index) == list(range(5, 1005))


def test_jobs_give_the_same_answers(rng):
    a, b = random_locators(rng, 60000), random_locators(rng, 60000)
    one = zarv.path(a, b, "wgs84", jobs=1)
    for jobs in (2, 7, None):
        many = zarv.path(a, b, "wgs84", jobs=jobs)
        for k in PATH_KEYS:
            np.testing.assert_array_equal(many[k], one[k])
    np.testing.assert_array_equal(zarv.decode(a, jobs=3)[1], zarv.decode(a, jobs=1)[1])
    with pytest.raises(ValueError, match="jobs"):
        zarv.decode(a, jobs=0)


# A bad value as one value, and as one row of an array.
BAD_ROWS = [
    ("decode", lambda x: zarv.decode(x), "sa00aa", "invalid locator"),
    ("decode", lambda x: zarv.decode(x), "IO91W", "invalid locator"),
    ("decode", lambda x: zarv.decode(x), "IO9\x001WM", "invalid locator"),
    ("path", lambda x: zarv.path("IO91WM", x), "JO40H", "invalid locator"),
    ("path", lambda x: zarv.path(x, "IO91WM", "wgs84"), "XX00", "invalid locator"),
    ("points", lambda x: zarv.points("IO91WM", x), "J", "invalid locator"),
    ("locate", lambda x: zarv.locate(x), "91 0", "latitude"),
    ("locate", lambda x: zarv.locate(x), "52 31 13", "longitude"),
    ("locate", lambda x: zarv.locate(x), "north", "position"),
    ("encode", lambda x: zarv.encode(x, 0), float("nan"), "latitude"),
    ("encode", lambda x: zarv.encode(0, x), 180.5, "longitude"),
    ("sun", lambda x: zarv.sun("IO91WM", x), "2100-01-01", "date"),
    ("sun", lambda x: zarv.sun("IO91WM", x), "2026-02-30", "date"),
    ("sun", lambda x: zarv.sun(x, "2026-01-01"), "ZZ", "invalid locator"),
]


@pytest.mark.parametrize("name,call,bad,message", BAD_ROWS)
def test_bad_values(name, call, bad, message):
    with pytest.raises(ValueError, match=message) as refused:
        call(bad)
    if isinstance(bad, str):
        assert repr(bad) in str(refused.value)
    good = {"encode": 10.0}.get(name, "2026-06-21" if "date" in message else "JO40HC")
    if name == "locate":
        good = "10 10"
    rows = call([good, bad, good])
    values = list(rows.values()) if isinstance(rows, dict) else (list(rows) if isinstance(rows, tuple) else [rows])
    for column in values:
        assert same(column[1], None), (name, column)
        assert not same(column[0], None) and not same(column[2], None), (name, column)
    series = pd.Series([good, bad], index=["x", "y"])
    with pytest.raises(ValueError, match=r"row 'y'"):
        raise_call(name, series)


def raise_call(name, column):
    other = {"decode": (), "path": ("IO91WM",), "points": ("IO91WM",), "locate": (), "encode": (0,)}
    if name == "sun":
        if column.iloc[0][0].isdigit():
            return zarv.sun("IO91WM", column, errors="raise")
        return zarv.sun(column, "2026-01-01", errors="raise")
    return getattr(zarv, name)(column, *other[name], errors="raise")


@pytest.mark.parametrize("call,error,message", [
    (lambda: zarv.path("IO91WM", "JO40HC", earth="mars"), ValueError, "earth"),
    (lambda: zarv.path("IO91WM", "JO40HC", earth=0), ValueError, "radius"),
    (lambda: zarv.path("IO91WM", "JO40HC", earth=100000.1), ValueError, "radius"),
    (lambda: zarv.path("IO91WM", "JO40HC", earth=float("inf")), ValueError, "radius"),
    (lambda: zarv.points("IO91WM", "JO40HC", rule="nearest"), ValueError, "rule"),
    (lambda: zarv.points("IO91WM", "JO40HC", multiplier=0), ValueError, "multiplier"),
    (lambda: zarv.points("IO91WM", "JO40HC", multiplier=1001), ValueError, "multiplier"),
    (lambda: zarv.encode(0, 0, 5), ValueError, "length"),
    (lambda: zarv.locate("0 0", 12), ValueError, "length"),
    (lambda: zarv.decode(["IO91"], errors="ignore"), ValueError, "errors"),
    (lambda: zarv.path(["IO91", "JO40"], ["IO91"]), ValueError, "length"),
    (lambda: zarv.sun("IO91WM", 20260621), ValueError, "date"),
])
def test_bad_arguments(call, error, message):
    with pytest.raises(error, match=message):
        call()


def test_help_explains():
    doc = zarv.path.__doc__
    for word in PATH_KEYS + ["sphere", "wgs84", "NaN", "errors", "jobs"]:
        assert word in doc, word
    assert zarv.__version__.count(".") == 2
