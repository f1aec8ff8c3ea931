#!/usr/bin/env python3
"""A log's score (zarv --adif --score) against a count of the test's own:
random ADIF logs of the shapes loggers write (bands in any case, a BAND
whose length takes in the line end after it, calls met again, rovers in
several squares, VUCC_GRIDS, records with no station and records with a
wrong value), each band's numbers in CSV and JSON, the squares worked in
GeoJSON, the table with its total, and the summary, messages and status
against those of --adif itself.

    score_test.py ZARV
"""
import csv
import io
import json
import math
import random
import re
import subprocess
import sys

from iaru_exact import distance as km

zarv = sys.argv[1]
failures = []


def check(name, ok, detail=""):
    if not ok:
        failures.append(f"{name}: {detail}")


def run(words, stdin):
    r = subprocess.run([zarv] + words, input=stdin, capture_output=True, timeout=600,
                       env={"LANG": "C.UTF-8", "TZ": "UTC"})
    return r.returncode, r.stdout, r.stderr


# --- Random logs -----------------------------------------------------------

BANDS = ["2m", "70cm", "6m", "20m", "23cm"]
CALLS = ["DL1ABC", "OK2XY", "W1AW/R", "G4ABC", "F5XYZ", "SP9AAA", "PA3DEF", "K1JT"]
STATION = "JO40HC"
BAD_GRIDS = ["FN31ZZ", "FN3", "SS12", "JO40HC1"]
FIELDS_4 = "ABCDEFGHIJKLMNOPQR"


def any_case(rng, text):
    return "".join(c.upper() if rng.random() < 0.5 else c.lower() for c in text)


def square(rng):
    # Digits up to 8, so that the square east and north of it is in its field.
    return (rng.choice("EFIJKO") + rng.choice("LMNO") + str(rng.randrange(9)) +
            str(rng.randrange(9)))


def neighbours(s, count):
    east = s[:2] + chr(ord(s[2]) + 1) + s[3]
    north = s[:3] + chr(ord(s[3]) + 1)
    corner = s[:2] + chr(ord(s[2]) + 1) + chr(ord(s[3]) + 1)
    return {2: [s, east], 3: [s, north], 4: [s, east, north, corner]}[count]


def field(name, data, rng, eol=None):
    """A field; its length counts the line end after it where `eol`."""
    if eol:
        return f"<{any_case(rng, name)}:{len(data) + len(eol)}>{data}{eol}"
    return f"<{any_case(rng, name)}:{len(data)}>{data} "


def make_log(rng, records, rovers):
    """The log's text and what each record is: band, call, its own
    station, the other's grid and VUCC_GRIDS, and whether it is wrong."""
    text, line, recs = "Made by a logger\n<ADIF_VER:5>3.1.4\n<EOH>\n", 4, []
    for _ in range(records):
        r = {"line": line}
        parts = []
        band = rng.choice(BANDS)
        shaped = rng.random()
        if shaped < 0.1:
            r["band_text"] = ""
        else:
            written = any_case(rng, band)
            r["band_text"] = written
            parts.append(field("BAND", written, rng,
                               rng.choice(["\n", "\r\n"]) if shaped < 0.25 else None))
        call = rng.choice(CALLS)
        r["call_text"] = any_case(rng, call) if rng.random() < 0.3 else call
        parts.append(field("CALL", r["call_text"], rng))
        own = rng.random()
        # wrong: refused; other_wrong: the other station's own fields are
        # (a refused record works its squares where they are not)
        r["own"], r["wrong"], r["other_wrong"] = None, False, False
        if own < 0.7:
            r["own"] = STATION
            parts.append(field("MY_GRIDSQUARE", STATION.lower() if own < 0.1 else STATION, rng))
        elif own < 0.8:
            parts.append(field("MY_LAT", "51.5", rng))  # decimal degrees: no ADIF Location
            parts.append(field("MY_LON", "W000 07.500", rng))
            r["wrong"] = True
        elif own < 0.85:
            r["own"] = "position"
            parts.append(field("MY_LAT", "N051 30.900", rng))
            parts.append(field("MY_LON", "W000 07.500", rng))
        # else: no station of the log
        other = rng.random()
        r["grid"], r["vucc"] = None, []
        if call in rovers and other < 0.6:
            r["grid"] = rng.choice(rovers[call])
        elif other < 0.5:
            r["grid"] = square(rng) + (rng.choice("ABCDEFGHIJKLMNOPQRSTUVWX") * 2
                                       if rng.random() < 0.6 else "")
        elif other < 0.6:
            parts.append(field("GRIDSQUARE", rng.choice(BAD_GRIDS), rng))
            r["wrong"] = r["other_wrong"] = True
        if r["grid"]:
            written = any_case(rng, r["grid"]) if rng.random() < 0.3 else r["grid"]
            parts.append(field("GRIDSQUARE", written, rng))
        if rng.random() < 0.3:
            grids = neighbours(square(rng), rng.choice([2, 3, 4]))
            if rng.random() < 0.15:
                # Not adjacent: wrong where they place the station, and
                # squares worked all the same where GRIDSQUARE does.
                grids = [grids[0], grids[0][:3] + str((int(grids[0][3]) + 5) % 10)]
                if r["grid"] is None and 0.5 <= other:
                    r["wrong"] = r["other_wrong"] = True
            r["vucc"] = grids
            parts.append(field("VUCC_GRIDS", rng.choice([",", ", "]).join(
                any_case(rng, g) for g in grids), rng))
        if rng.random() < 0.05:
            parts.append(field("ANT_PATH", "X", rng))
            r["wrong"] = True
        rng.shuffle(parts)
        rec = "".join(parts) + rng.choice(["<EOR>", "<eor>"]) + "\n"
        text += rec
        line += rec.count("\n")
        recs.append(r)
    return text.encode(), recs


def expected(recs, from_station):
    """Each band's numbers, the squares' contacts, and the summary."""
    bands, order = {}, []
    summary = {"read": 0, "answered": 0, "unplaced": 0, "refused": 0}
    for r in recs:
        summary["read"] += 1
        band = r["band_text"].strip(" \t\r\n").lower()
        if band not in bands:
            order.append(band)
            bands[band] = {"contacts": 0, "duplicates": 0, "refused": 0, "points": 0,
                           "best": None, "squares": {}, "calls": set()}
        b = bands[band]
        squares = set(g.upper() for g in r["vucc"])
        if r["grid"]:
            squares.add(r["grid"][:4].upper())
        if not r["other_wrong"]:
            for s in squares:
                b["squares"][s] = b["squares"].get(s, 0) + 1
        if r["wrong"]:
            b["refused"] += 1
            summary["refused"] += 1
            continue
        own = r["own"] or from_station
        b["contacts"] += 1
        placed_b = r["grid"] is not None or r["vucc"]
        summary["answered" if own and placed_b else "unplaced"] += 1
        call = r["call_text"].upper()
        dupe = call in b["calls"]
        b["calls"].add(call)
        b["duplicates"] += dupe
        if dupe or not r["grid"] or own in (None, "position"):
            continue
        d = km(own, r["grid"])
        b["points"] += math.floor(d) + 1
        if b["best"] is None or d > b["best"][0]:
            b["best"] = (d, r["call_text"], r["grid"].upper())
    return order, bands, summary


def numbers(b):
    best = b["best"]
    return {"contacts": b["contacts"], "duplicates": b["duplicates"], "refused": b["refused"],
            "points": b["points"], "best_call": best[1] if best else None,
            "best_locator": best[2] if best else None,
            "squares": len(b["squares"]), "fields": len({s[:2] for s in b["squares"]})}


def as_float(text):
    try:
        return float(text)
    except ValueError:
        return None


def table_boxes(text):
    """The table's boxes, each a dict of label to value; and whether every
    line of each box has the width of its top."""
    boxes, box, width, framed = [], None, 0, True
    for line in text.splitlines():
        if line.startswith("╔"):
            box, width = {}, len(line)
        elif line.startswith("╚"):
            framed = framed and len(line) == width
            boxes.append(box)
        elif line.startswith("║"):
            framed = framed and len(line) == width and line.endswith("║")
            label, _, value = line[1:-1].partition(" : ")
            box[label.strip()] = value.strip()
    return boxes, framed


rng = random.Random(20261225)
for trial in range(60):
    rovers = {"W1AW/R": [square(rng) for _ in range(3)]}
    data, recs = make_log(rng, rng.randrange(1, 80), rovers)
    from_words = ["--from=IO91WM"] if trial % 3 == 2 else []
    order, bands, summary = expected(recs, "IO91WM" if from_words else None)
    name = f"log {trial}"

    status, out, err = run(["--adif", "--score", "--format=csv"] + from_words, data)
    rows = list(csv.DictReader(io.StringIO(out.decode(), newline="")))
    check(f"{name}: csv bands", [r["band"] for r in rows] == order,
          f"{[r['band'] for r in rows]} != {order}")
    for row in rows:
        b = bands.get(row["band"])
        if b is None:
            continue
        want = {k: ("" if v is None else str(v)) for k, v in numbers(b).items()}
        got = {k: row.get(k) for k in want}
        check(f"{name}: csv {row['band']!r}", got == want, f"{got} != {want}")
        far = b["best"][0] if b["best"] else None
        got_far = as_float(row["best_distance_km"])
        check(f"{name}: csv {row['band']!r} distance",
              (row["best_distance_km"] == "" if far is None else
               got_far is not None and abs(got_far - float(far)) <= 1e-9 * float(far)),
              f"{row['best_distance_km']} {far}")

    status_json, out_json, err_json = run(["--adif", "--score", "--format=json"] + from_words, data)
    answers = [json.loads(l) for l in out_json.decode().splitlines()]
    check(f"{name}: json bands", [a["band"] or "" for a in answers] == order,
          repr([a["band"] for a in answers]))
    for a in answers:
        b = bands.get(a["band"] or "")
        if b is not None:
            got = {k: a.get(k) for k in numbers(b)}
            check(f"{name}: json {a['band']!r}", got == numbers(b), f"{got} != {numbers(b)}")

    # The squares worked: each band's, with the contacts in each.
    status_map, out_map, _ = run(["--adif", "--score", "--format=geojson"] + from_words, data)
    got = {(f["properties"]["band"] or "", f["properties"]["locator"]):
           f["properties"]["contacts"] for f in json.loads(out_map)["features"]}
    want = {(band, s): n for band in order for s, n in bands[band]["squares"].items()}
    check(f"{name}: map", got == want, f"{sorted(got.items())} != {sorted(want.items())}")

    # The summary and the messages are --adif's own, and so is the status.
    s = summary
    line = (f"zarv: records: {s['read']} read, {s['answered']} answered, {s['unplaced']} "
            f"without a place, {s['refused']} refused\n").encode()
    _, _, err_csv = run(["--adif", "--format=csv"] + from_words, data)
    adif_status, _, err_adif = run(["--adif"] + from_words, data)
    named = err_adif.splitlines(keepends=True)[:-1]
    check(f"{name}: summary", err.endswith(line) and err_csv.endswith(line), f"{err[-200:]!r}")
    check(f"{name}: messages", err.splitlines(keepends=True)[:-1] == named,
          f"{err[:300]!r} != {b''.join(named)[:300]!r}")
    wrong = [r for r in recs if r["wrong"]]
    check(f"{name}: refused named", len(named) == len(wrong) and all(
        m.startswith(f"zarv: record {recs.index(r) + 1} (line {r['line']}): ".encode())
        for m, r in zip(named, wrong)), repr(named[:3]))
    check(f"{name}: status", status == status_json == status_map == adif_status ==
          (1 if wrong else 0), f"{status} {status_json} {status_map} {adif_status}")

    # The table: its labels, each distance to a tenth, its frame whole
    # whatever the bands hold, and the total where there are bands to add.
    status_table, out_table, _ = run(["--adif", "--score"] + from_words, data)
    boxes, framed = table_boxes(out_table.decode())
    check(f"{name}: table framed", framed, out_table.decode()[:400])
    check(f"{name}: table boxes", len(boxes) == len(order) + (len(order) > 1),
          f"{len(boxes)} boxes, {len(order)} bands")
    for box, row in zip(boxes, rows):
        check(f"{name}: table {row['band']!r}",
              box.get("Band") == (row["band"] or "-") and box.get("Contacts") == row["contacts"] and
              box.get("Refused") == row["refused"] and box.get("Squares") == row["squares"] and
              box.get("Distance") == (f"{as_float(row['best_distance_km']):.1f} km"
                                      if row["best_distance_km"] else "-"), repr(box))
    if len(order) > 1 and len(boxes) == len(order) + 1:
        total = boxes[-1]
        want_numbers = [numbers(bands[band]) for band in order]
        sums = {label: str(sum(n[key] for n in want_numbers)) for label, key in
                [("Contacts", "contacts"), ("Duplicates", "duplicates"), ("Refused", "refused"),
                 ("Points", "points"), ("Squares", "squares"), ("Fields", "fields")]}
        bests = [bands[band]["best"] for band in order if bands[band]["best"]]
        far = max(bests, key=lambda best: best[0], default=None)
        check(f"{name}: total", total.get("Band") == "all bands" and
              all(total.get(k) == v for k, v in sums.items()) and
              total.get("Best DX") == (far[1] if far else "-") and
              total.get("Distance") == (f"{float(far[0]):.1f} km" if far else "-"),
              f"{total} {sums}")

for f in failures[:40]:
    print(f)
print(f"{len(failures)} failures" if failures else "every score check passed")
sys.exit(1 if failures else 0)
