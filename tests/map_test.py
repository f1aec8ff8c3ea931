#!/usr/bin/env python3
"""Reads zarv's GeoJSON and KML back with real readers: Python's json
(strict: no NaN, no duplicate names) and the checks of RFC 7946 (positions
longitude first and in range, outer rings closed and counter-clockwise,
lines of two positions or more, none crossing the meridian of 180 degrees
within a part, points along a path at most 100 km apart and on its great
circle), Python's XML reader for KML, xmllint for well-formedness, and
GDAL's ogrinfo (GeoJSON, KML and LIBKML drivers), which must count the
same features and, by KML's Schema (LIBKML) or GeoJSON's values, type the
numbers as numbers; and ogr2ogr, which must make a shapefile of every
choice of --features that holds one geometry type.

    map_test.py ZARV
"""
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

zarv = sys.argv[1]
failures = []
KML = "{http://www.opengis.net/kml/2.2}"
ogrinfo = shutil.which("ogrinfo")
xmllint = shutil.which("xmllint")
if not ogrinfo or not xmllint:
    print("map_test.py: needs ogrinfo (gdal-bin) and xmllint (libxml2-utils)")
    sys.exit(1)
scratch = tempfile.mkdtemp()


def check(condition, what):
    if not condition:
        failures.append(what)


def run(args, stdin=b"", status=0):
    result = subprocess.run([zarv, *args], input=stdin, capture_output=True,
                            env={"LC_ALL": "C", "OWNZARV": "IO91WM"})
    check(result.returncode == status,
          f"{args!r}: status {result.returncode}, not {status}; {result.stderr[:200]!r}")
    return result.stdout


def no_constants(name):
    raise ValueError(f"{name} is no JSON number")


def unique_members(pairs):
    names = [k for k, _ in pairs]
    if len(names) != len(set(names)):
        raise ValueError(f"duplicate names {names}")
    return dict(pairs)


def read_json(text, what):
    try:
        return json.loads(text.decode("utf-8"), parse_constant=no_constants,
                          object_pairs_hook=unique_members)
    except (ValueError, UnicodeDecodeError) as e:
        failures.append(f"{what}: not JSON: {e}")
        return None


def apart_km(p, q, radius):
    """The great-circle distance between two [lon, lat] positions."""
    f1, f2 = math.radians(p[1]), math.radians(q[1])
    h = (math.sin((f2 - f1) / 2) ** 2 +
         math.cos(f1) * math.cos(f2) * math.sin(math.radians(q[0] - p[0]) / 2) ** 2)
    return 2 * radius * math.asin(min(1.0, math.sqrt(h)))


def unit(p):
    f, l = math.radians(p[1]), math.radians(p[0])
    return (math.cos(f) * math.cos(l), math.cos(f) * math.sin(l), math.sin(f))


def check_position(p, what):
    check(isinstance(p, list) and len(p) == 2 and all(isinstance(v, (int, float)) for v in p),
          f"{what}: position {p!r}")
    if isinstance(p, list) and len(p) == 2:
        check(-180 <= p[0] <= 180 and -90 <= p[1] <= 90, f"{what}: {p!r} out of range")


def check_ring(ring, what):
    for p in ring:
        check_position(p, what)
    check(len(ring) >= 4 and ring[0] == ring[-1], f"{what}: ring not closed")
    area = sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(ring, ring[1:]))
    check(area > 0, f"{what}: outer ring not counter-clockwise")


def check_parts(parts, what, radius=None):
    """The parts of a line: each of two positions or more, no step across
    180 degrees, one part's end the next one's start (at 180 / -180, or a
    pole), steps of 100 km at most on a sphere of `radius`."""
    for i, part in enumerate(parts):
        check(len(part) >= 2, f"{what}: part {i} of {len(part)} positions")
        for p in part:
            check_position(p, what)
        for a, b in zip(part, part[1:]):
            check(abs(b[0] - a[0]) <= 180, f"{what}: step {a} {b} crosses 180")
            if radius:
                check(apart_km(a, b, radius) <= 100 * (1 + 1e-9), f"{what}: step {a} {b}")
        if i > 0:
            end, start = parts[i - 1][-1], part[0]
            at_pole = abs(end[1]) == 90 and start[1] == end[1]
            at_180 = abs(end[0]) == 180 and start[0] == -end[0] and start[1] == end[1]
            check(at_pole or at_180, f"{what}: part {i} starts at {start} after {end}")


def line_parts(geometry):
    if geometry["type"] == "LineString":
        return [geometry["coordinates"]]
    check(geometry["type"] == "MultiLineString", f"line of type {geometry['type']}")
    return geometry["coordinates"]


def check_geometry(g, what):
    if g is None:
        return
    kind = g.get("type")
    if kind == "Point":
        check_position(g["coordinates"], what)
    elif kind == "MultiPoint":
        for p in g["coordinates"]:
            check_position(p, what)
    elif kind == "Polygon":
        check(len(g["coordinates"]) == 1, f"{what}: rings")
        check_ring(g["coordinates"][0], what)
    elif kind in ("LineString", "MultiLineString"):
        check_parts(line_parts(g), what)
    else:
        failures.append(f"{what}: geometry {kind!r}")


def check_geojson(doc, what):
    """A Feature or a FeatureCollection, as RFC 7946 defines them; gives
    the features."""
    if doc is None:
        return []
    features = doc["features"] if doc.get("type") == "FeatureCollection" else [doc]
    check(doc.get("type") in ("Feature", "FeatureCollection"), f"{what}: type {doc.get('type')}")
    for f in features:
        check(f.get("type") == "Feature" and "geometry" in f and
              isinstance(f.get("properties"), dict), f"{what}: feature {str(f)[:80]}")
        check_geometry(f.get("geometry"), what)
    return features


def ogr_count(path, driver=None):
    """The features ogrinfo counts in a file, by `driver` where given (the
    other KML driver is skipped)."""
    env = dict(os.environ)
    if driver:
        env["GDAL_SKIP"] = {"KML": "LIBKML", "LIBKML": "KML"}[driver]
    result = subprocess.run([ogrinfo, "-ro", "-al", "-so", path], capture_output=True,
                            text=True, env=env)
    if driver and f"using driver `{driver}'" not in result.stdout:
        failures.append(f"ogrinfo did not read {path} by {driver}")
    counts = re.findall(r"Feature Count: (\d+)", result.stdout)
    if result.returncode != 0 or not counts:
        failures.append(f"ogrinfo {driver or ''} could not read {path}: {result.stderr[:300]}")
        return -1
    return sum(int(c) for c in counts)


def read_kml(text, what):
    """Well-formed (xmllint and Python's reader), a kml of one Document;
    gives its placemarks as (name, description, data, geometry element)."""
    path = os.path.join(scratch, "answer.kml")
    with open(path, "wb") as f:
        f.write(text)
    lint = subprocess.run([xmllint, "--noout", path], capture_output=True)
    check(lint.returncode == 0, f"{what}: xmllint: {lint.stderr[:300]!r}")
    try:
        root = ET.fromstring(text)
    except ET.ParseError as e:
        failures.append(f"{what}: KML not well-formed: {e}")
        return []
    check(root.tag == KML + "kml" and len(root) == 1 and root[0].tag == KML + "Document",
          f"{what}: root {root.tag}")
    # One Schema, before every placemark, of typed fields each named once.
    schemas = root[0].findall(KML + "Schema")
    check(len(schemas) == 1 and len(root[0]) > 0 and root[0][0].tag == KML + "Schema",
          f"{what}: {len(schemas)} schemas")
    fields = {}
    for schema in schemas:
        check(schema.get("id") == "zarv", f"{what}: schema id {schema.get('id')}")
        for f in schema.findall(KML + "SimpleField"):
            check(f.get("name") not in fields, f"{what}: field {f.get('name')} twice")
            check(f.get("type") in ("int", "double", "string"), f"{what}: type {f.get('type')}")
            fields[f.get("name")] = f.get("type")
    # The line's number first where the answers have one, then the kind,
    # in the Schema as in each placemark.
    def lead(names):
        return names[:2] == ["line", "kind"] if "line" in names else names[:1] == ["kind"]
    check(lead(list(fields)), f"{what}: schema begins {list(fields)[:3]}")
    check(not root[0].findall(KML + "ExtendedData/" + KML + "Data"), f"{what}: untyped Data")
    marks = []
    for pm in root.iter(KML + "Placemark"):
        check(not list(pm.iter(KML + "Data")), f"{what}: untyped Data")
        data = {}
        for sd in pm.iter(KML + "SchemaData"):
            check(sd.get("schemaUrl") == "#zarv", f"{what}: schemaUrl {sd.get('schemaUrl')}")
            for d in sd.findall(KML + "SimpleData"):
                name, value = d.get("name"), d.text or ""
                check(name in fields and name not in data, f"{what}: SimpleData {name}")
                data[name] = value
                # Every value one of its declared type.
                if fields.get(name) == "int":
                    check(re.fullmatch(r"-?[0-9]+", value) is not None, f"{what}: {name} {value}")
                elif fields.get(name) == "double":
                    check(re.fullmatch(r"-?[0-9]+(\.[0-9]+)?", value) is not None,
                          f"{what}: {name} {value}")
        check(lead(list(data)), f"{what}: placemark's data begins {list(data)[:3]}")
        shapes = [e for e in pm if e.tag in (KML + "Point", KML + "Polygon",
                                             KML + "LineString", KML + "MultiGeometry")]
        check(len(shapes) <= 1, f"{what}: placemark of {len(shapes)} geometries")
        for c in pm.iter(KML + "coordinates"):
            for p in c.text.split():
                lon, lat = (float(v) for v in p.split(","))
                check(-180 <= lon <= 180 and -90 <= lat <= 90, f"{what}: {p} out of range")
        for ls in pm.iter(KML + "LineString"):
            check(ls.findtext(KML + "tessellate") == "1", f"{what}: line not tessellated")
        marks.append((pm.findtext(KML + "name"), pm.findtext(KML + "description"), data,
                      shapes[0] if shapes else None))
    return marks


def both(args, stdin=b"", status=0, what=None):
    """The GeoJSON and the KML of one command line, each read by every
    reader; gives the GeoJSON features and the KML placemarks."""
    what = what or " ".join(a if isinstance(a, str) else repr(a) for a in args)
    geojson = run(["--format=geojson", *args], stdin, status)
    features = check_geojson(read_json(geojson, what), what)
    path = os.path.join(scratch, "answer.geojson")
    with open(path, "wb") as f:
        f.write(geojson)
    count = ogr_count(path)
    check(count == len(features), f"{what}: ogrinfo counts {count} of {len(features)} features")
    kml = run(["--format=kml", *args], stdin, status)
    marks = read_kml(kml, what)
    check(len(marks) == len(features), f"{what}: {len(marks)} placemarks, {len(features)} features")
    path = os.path.join(scratch, "answer.kml")
    # GDAL's KML driver leaves out placemarks of no place; LIBKML reads all.
    # A Document of no placemark is no layer to either.
    placed = sum(1 for m in marks if m[3] is not None)
    for driver, wanted in (("KML", placed), ("LIBKML", len(marks))):
        if wanted > 0:
            count = ogr_count(path, driver)
            check(count == wanted, f"{what}: ogrinfo {driver} counts {count} of {wanted}")
    return features, marks


def by_path(features):
    return {f["properties"].get("path"): f for f in features if "path" in f["properties"]}


# One locator: its square, counter-clockwise, with its centre and edges.
for locator in ["JO", "IO91", "io91wm", "IO91WM54", "IO91WM54AT", "AR09XX", "RA90AA"]:
    features, marks = both([locator])
    if len(features) == 1:
        p = features[0]["properties"]
        ring = features[0]["geometry"]["coordinates"][0]
        check(ring[0] == [p["west"], p["south"]] and ring[2] == [p["east"], p["north"]],
              f"{locator}: ring {ring} against edges {p}")
        check(p["locator"] == locator.upper(), f"{locator}: locator {p['locator']}")
        check(marks[0][2]["locator"] == locator.upper(), f"{locator}: KML locator")

# Pairs: both squares and centres, and both paths along their great circle,
# the same numbers as the JSON answer.
radius = 40009 / (2 * math.pi)
pairs = [("IO91WM", "JO40HC", 1), ("PM95VQ", "BL11BH", 2), ("AO", "JP", 2), ("JJ00AA", "JJ00AB", 1),
         ("KP20LE", "KP20LE", 0), ("AA", "JR", 0), ("RR99XX", "AA00AA", 2)]
for a, b, short_parts in pairs:
    features, marks = both([a, b])
    reference = read_json(run(["--format=json", a, b]), f"{a} {b} json")
    paths = by_path(features)
    check(len(features) == 6 and set(paths) == {"short", "long"}, f"{a} {b}: features")
    if not reference or len(paths) != 2:
        continue
    short, long_ = paths["short"], paths["long"]
    check(short["properties"]["distance_km"] == reference["distance_km"] and
          long_["properties"]["distance_km"] == reference["long_path_distance_km"],
          f"{a} {b}: distances of the paths")
    check(short["properties"]["bearing_ab"] == reference["bearing_ab"], f"{a} {b}: bearing")
    if reference["bearing_ab"] is None:
        # No one path: one locator twice, or centres exactly opposite.
        check(short["geometry"] is None and long_["geometry"] is None, f"{a} {b}: geometry")
        continue
    ends = ([reference["a"]["longitude"], reference["a"]["latitude"]],
            [reference["b"]["longitude"], reference["b"]["latitude"]])
    for name, f, length in (("short", short, reference["distance_km"]),
                            ("long", long_, reference["long_path_distance_km"])):
        parts = line_parts(f["geometry"])
        check_parts(parts, f"{a} {b} {name}", radius)
        check(parts[0][0] == ends[0] and parts[-1][-1] == ends[1], f"{a} {b} {name}: ends")
        walked = sum(apart_km(p, q, radius) for part in parts for p, q in zip(part, part[1:]))
        check(abs(walked - length) < 1e-6 * length, f"{a} {b} {name}: {walked} km of {length}")
        # Every point on the great circle of A and B.
        u, v = unit(ends[0]), unit(ends[1])
        n = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
        size = math.sqrt(sum(c * c for c in n))
        for part in parts:
            for p in part:
                w = unit(p)
                check(abs(sum(x * y for x, y in zip(w, n))) / size < 1e-9,
                      f"{a} {b} {name}: {p} off the great circle")
    if name == "short":
        check(len(line_parts(short["geometry"])) == short_parts, f"{a} {b}: parts")
# Opposite meridians: the short path goes over the north pole.
features, _ = both(["AO", "JP"])
parts = line_parts(by_path(features)["short"]["geometry"])
check(parts[0][-1] == [-170, 90] and parts[1][0] == [10, 90], f"AO JP over the pole: {parts}")

# From near one pole to near the other: every point of both paths, in
# GeoJSON and in KML, within a millimetre of the great circle through the
# centres, which pass the pole a few metres off, or a few millimetres off
# (AR09AX09AX JA00AA20), or cross 180 beside it; a pair on one meridian is
# drawn along it and its opposite.


def near_pole_unit(p):
    """A unit vector from the colatitude: near a pole its small x and y,
    and the normal of two such points nearly opposite, keep every digit."""
    c, l = math.radians(90 - abs(p[1])), math.radians(p[0])
    return (math.sin(c) * math.cos(l), math.sin(c) * math.sin(l), math.copysign(math.cos(c), p[1]))


def kml_lines(marks):
    """The points of every line of a KML answer."""
    points = []
    for _, _, _, shape in marks:
        if shape is not None and shape.tag in (KML + "LineString", KML + "MultiGeometry"):
            for c in shape.iter(KML + "coordinates"):
                points += [[float(v) for v in q.split(",")] for q in c.text.split()]
    return points


millimetre = 1e-6 / radius
for a, b, one_meridian in [("PR19MX09AX", "PA10MA80IA", False), ("AR09AX09AX", "JA00AA20", False),
                           ("AR09AX09AX", "RA90XA90XA", False), ("PA10MA80IA", "RR99XX", False),
                           ("PR19MX09AX", "PA10MA00AA", True), ("JR09AX", "RA90XA90XA", False)]:
    features, marks = both([a, b])
    reference = read_json(run(["--format=json", a, b]), f"{a} {b} json")
    if not reference:
        continue
    ends = ([reference["a"]["longitude"], reference["a"]["latitude"]],
            [reference["b"]["longitude"], reference["b"]["latitude"]])
    u, v = near_pole_unit(ends[0]), near_pole_unit(ends[1])
    n = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
    size = math.sqrt(sum(c * c for c in n))
    paths = by_path(features)
    check(set(paths) == {"short", "long"}, f"{a} {b}: paths")
    points = [q for f in paths.values() for part in line_parts(f["geometry"]) for q in part]
    kml_points = kml_lines(marks)
    check(len(points) > 400 and len(kml_points) == len(points), f"{a} {b}: {len(points)} points")
    for q in points + kml_points:
        off = abs(sum(x * y for x, y in zip(unit(q), n))) / size
        check(off < millimetre, f"{a} {b}: {q} {off * radius * 1e6:.3f} mm off the great circle")
        if one_meridian:
            turn = abs(q[0] - ends[0][0]) % 180
            check(min(turn, 180 - turn) == 0, f"{a} {b}: {q} off the meridian")

# Options that shape an answer: units, the earth, the long path flag.
features, marks = both(["--units=mi", "--earth=wgs84", "--long-path", "IO91WM", "PM95VQ"])
props = by_path(features)["short"]["properties"]
check("distance_mi" in props and "distance_km" not in props, f"units: {props}")
check(by_path(features)["long"]["geometry"] is not None, "WGS84's long path is drawn")
check(any("distance_mi" in m[2] for m in marks), "KML distances in miles")
both(["--earth=6371", "QF56OD", "FN31PR"])

# A position, with the square that holds it.
features, marks = both(["--locate", "--precision=4", "51.52", "-0.125"])
check([f["geometry"]["type"] for f in features] == ["Point", "Polygon"], "a position's features")
check(features[0]["geometry"]["coordinates"] == [-0.125, 51.52], "position lon, lat")
check(features[1]["properties"]["locator"] == "IO91", "the square of a position")
both(["--locate", "-90", "180"])

# Errors: a feature of no place, with the word at fault, status 1; in KML
# a placemark whose description says so.
hostile = [b"sa00aa", b'say "hi"', b"a<b>&c'd", b"\x01\x1f\x7f", b"\xff\xfe caf\xc3\xa9",
           b"\xef\xbf\xbe\xef\xbf\xbf", b"tab\there", b"cr\rlf\n", b"\\u0000", b"x" * 70000]
for word in hostile:
    features, marks = both(["--", word], status=1, what=repr(word[:30]))
    expected = word.decode("utf-8", "replace")
    expected_xml = "".join("\ufffd" if (ord(c) < 32 and c not in "\t\n\r") or
                           c in "\ufffe\uffff" else c for c in expected)
    if len(features) == 1 and len(marks) == 1:
        p = features[0]["properties"]
        check(features[0]["geometry"] is None and p["error"] == "invalid locator",
              f"{word[:30]!r}: error feature {p}")
        check(p["input"] == expected, f"{word[:30]!r}: JSON gives {p['input'][:40]!r}")
        name, description, data, shape = marks[0]
        check(shape is None and data.get("input") == expected_xml,
              f"{word[:30]!r}: KML gives {data.get('input', '')[:40]!r}")
        check(description is not None and "invalid locator" in description,
              f"{word[:30]!r}: description {description!r}")

# A batch is one collection, every line's features numbered, bad lines
# too; an empty one is an empty collection.
features, marks = both(["--batch"], b"IO91WM JO40HC\n# comment\nsa00aa x\nJO40 QF56\n", status=1)
lines = sorted({f["properties"]["line"] for f in features})
check(lines == [1, 3, 4], f"batch lines {lines}")
check(len(features) == 13, f"batch features {len(features)}")
features, marks = both(["--batch"], b"")
check(features == [] and marks == [], "an empty batch")
features, _ = both(["--batch", "--locate"], b"51.5 -0.1\n91 0\n", status=1)
check(len(features) == 3, f"batch positions {len(features)}")

# The sun: each place a point with its day; a pair also their greyline.
features, marks = both(["--sun", "--date=2026-12-22", "IO91WM", "QF56OD"])
check(len(features) == 3 and features[2]["geometry"]["type"] == "MultiPoint",
      "the sun of a pair")
check(features[0]["properties"].get("state") == "normal", "the sun's state")
both(["--sun", "--date=2026-06-21", "--locate", "90", "0"])

# A log: a line for every contact, its path as ANT_PATH names it.
log = (b"<ADIF_VER:5>3.1.4 <EOH>\n"
       b"<CALL:5>DL1AB <GRIDSQUARE:6>JO40HC <EOR>\n"
       b"<CALL:5>VK2AB <GRIDSQUARE:4>QF56 <ANT_PATH:1>L <EOR>\n"
       b"<CALL:4>W1AW <GRIDSQUARE:6>FN31ZZ <EOR>\n"
       b"<CALL:7>A&<B>\"' <LAT:11>N051 30.900 <LON:11>W000 07.500 <EOR>\n")
features, marks = both(["--adif", "--from=-"], log, status=1)
check([f["geometry"] and f["geometry"]["type"] for f in features] ==
      ["MultiLineString", "MultiLineString", None, "MultiLineString"], "a log's lines")
check([len(f["geometry"]["coordinates"]) for f in features if f["geometry"]] == [1, 2, 1],
      "a log's lines cut at 180 only where they cross it")
if len(features) == 4:
    check(features[1]["properties"]["contact_distance_km"] ==
          features[1]["properties"]["long_path_distance_km"], "ANT_PATH L is drawn the long way")
    check(features[3]["properties"]["call"] == "A&<B>\"'", "a hostile CALL")
    check(marks[3][0] == "A&<B>\"'", "a hostile CALL as a placemark's name")
    check("contact_distance_km: " in (marks[2][1] or ""), f"units in a description: {marks[2][1]}")
    check(features[0]["properties"].get("locator_b") == "JO40HC", "a contact's names as CSV's")

# On a sphere of any size a path is drawn as the same curve on the map:
# its points at most 100 km of zarv's earth apart as angles, and on a
# sphere as large as they take, 100 km of its own.
for earth in ["1", "20", "100", "6371", "100000"]:
    features, _ = both([f"--earth={earth}", "IO91WM", "PM95VQ"], what=f"--earth={earth}")
    paths = by_path(features)
    r = float(earth)
    for name, f in paths.items():
        parts = line_parts(f["geometry"])
        steps = [apart_km(p, q, 1) for part in parts for p, q in zip(part, part[1:])]
        check(max(steps) <= min(100 / r, 100 / radius) * (1 + 1e-9),
              f"--earth={earth} {name}: a step of {max(steps)} rad")
        check(abs(sum(steps) - f["properties"]["distance_km"] / r) < 1e-9 * sum(steps),
              f"--earth={earth} {name}: drawn {sum(steps)} rad")

# A contact with a station at a pole: along the great circle of both
# ends, from or to the pole on the meridian it runs along.
log = (b"<CALL:2>P1 <GRIDSQUARE:4>JJ00 <MY_LAT:11>N090 00.000 <MY_LON:11>E090 00.000 <EOR>\n"
       b"<CALL:2>P2 <MY_GRIDSQUARE:6>JO40HC <LAT:11>N090 00.000 <LON:11>E045 00.000 <EOR>\n"
       b"<CALL:2>P3 <MY_LAT:11>S090 00.000 <MY_LON:11>W120 00.000 <GRIDSQUARE:6>JO40HC <EOR>\n"
       b"<CALL:2>P4 <MY_GRIDSQUARE:6>JO40HC <LAT:11>S090 00.000 <LON:11>W120 00.000 "
       b"<ANT_PATH:1>L <EOR>\n")
features, _ = both(["--adif"], log)
for f in features:
    p = f["properties"]
    a = [p.get("longitude_a"), p.get("latitude_a")]
    b = [p.get("longitude_b"), p.get("latitude_b")]
    if None in a + b:
        failures.append(f"{p['call']}: no longitude_a, latitude_a ...")
        continue
    parts = line_parts(f["geometry"])
    points = [q for part in parts for q in part]
    u, v = unit(points[0]), unit(points[-1])
    far = max(points, key=lambda q: apart_km(q, points[0], 1))
    w = unit(far)
    n = (u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0])
    size = math.sqrt(sum(c * c for c in n))
    check(all(abs(sum(x * y for x, y in zip(unit(q), n))) / size < 1e-9 for q in points),
          f"{p['call']}: off its great circle")
    check(apart_km(points[0], a, radius) < 1e-6 and apart_km(points[-1], b, radius) < 1e-6,
          f"{p['call']}: ends")
    check_parts(parts, p["call"], radius)

# Squares within a distance: the place first, then every square's outline,
# nearest first, the same squares and numbers as CSV gives.
features, marks = both(["--within=500", "IO91WM"])
check(features[0]["geometry"]["type"] == "Point" and
      features[0]["properties"] == {"kind": "centre", "locator": "IO91WM", "within_km": 500},
      "within's place")
squares = [f["properties"] for f in features[1:]]
check(all(f["geometry"]["type"] == "Polygon" for f in features[1:]), "within's outlines")
check(squares == sorted(squares, key=lambda p: (p["nearest_km"], p["locator"])), "within's order")
check(all(p["nearest_km"] <= 500 for p in squares), "within's reach")
rows = run(["--within=500", "--format=csv", "IO91WM"]).decode().splitlines()
check(rows[0] == "locator,nearest_km,centre_km,bearing" and len(rows) == len(squares) + 1,
      f"within in CSV: {rows[:2]}")
check([r.split(",")[0] for r in rows[1:]] == [p["locator"] for p in squares], "CSV's squares")
check([m[0] for m in marks[1:]] == [p["locator"] for p in squares], "KML's squares")
table = run(["--within=500", "IO91WM"]).decode("cp437")
check(f"{len(squares)} squares" in table, "the table counts the squares")


def sampled_nearest(lat, lon, south, north, west, east, radius, samples=60):
    """The nearest point of a square by brute force: 0 where the position
    is inside, else the least distance to points spread along its edges."""
    wrapped = (lon - west) % 360
    if south <= lat <= north and (wrapped <= east - west or wrapped == 360):
        return 0.0
    best = math.inf
    for i in range(samples + 1):
        t = i / samples
        x, y = west + (east - west) * t, south + (north - south) * t
        for p in ([x, south], [x, north], [west, y], [east, y]):
            best = min(best, apart_km([lon, lat], p, radius))
    return best


def check_within(lat, lon, reach, length=4):
    """Every square of `length` characters within `reach` km of a position
    against brute force, at the poles, across 180 degrees, small and large."""
    what = f"within {reach} of {lat} {lon}"
    rows = run([f"--within={reach}", "--format=csv", f"--precision={length}", "--locate",
                str(lat), str(lon)]).decode().splitlines()[1:]
    got = {r.split(",")[0]: float(r.split(",")[1]) for r in rows}
    check(len(got) == len(rows), f"{what}: a square twice")
    order = [(float(r.split(",")[1]), r.split(",")[0]) for r in rows]
    check(order == sorted(order), f"{what}: order")
    cells = 18 * 10 if length == 4 else 18
    height, width = 180 / cells, 360 / cells
    # Rows further in latitude than the reach have no square within it.
    reach_deg = reach / radius / math.radians(1)
    step = 2 * math.pi * radius * max(height, width) / 360 / 60
    for row in range(cells):
        south = -90 + row * height
        if south > lat + reach_deg or south + height < lat - reach_deg:
            continue
        for column in range(cells):
            west = -180 + column * width
            if length == 4:
                name = (chr(65 + column // 10) + chr(65 + row // 10) + str(column % 10) +
                        str(row % 10))
            else:
                name = chr(65 + column) + chr(65 + row)
            near = sampled_nearest(lat, lon, south, south + height, west, west + width, radius)
            if near <= reach:
                check(name in got, f"{what}: {name} at {near} km is left out")
            if name in got:
                check(near <= reach + step and got[name] <= near + 1e-9 and
                      near - got[name] <= step, f"{what}: {name} at {got[name]} km, {near}")
    check(all(name[:2] >= "AA" for name in got), f"{what}: names")


# Places where many squares lie at one distance, which must come in the
# order of their locators.
for lat, lon, reach in [(90, 0, 700), (-89.5, 179.9, 1500), (0, 180, 400), (0, 180, 0),
                        (51.52, -0.125, 1000), (10, -179.99, 1500), (-33.3, 151.1, 260),
                        (50, 10, 0), (50, 8, 1600), (0, 0, 1200), (89.9999, 180, 300),
                        (-35, 160, 1000)]:
    check_within(lat, lon, reach)
check_within(45.5, 170, 3000, length=2)
def subsquare(name):
    """The column and row of a six-character locator."""
    return (((ord(name[0]) - 65) * 10 + int(name[2])) * 24 + ord(name[4]) - 65,
            ((ord(name[1]) - 65) * 10 + int(name[3])) * 24 + ord(name[5]) - 65)


def subsquare_name(column, row):
    return (chr(65 + column // 240) + chr(65 + row // 240) + str(column // 24 % 10) +
            str(row // 24 % 10) + chr(65 + column % 24) + chr(65 + row % 24))


# A place on a meridian of the subsquares' edges or centres (twice its
# column, in halves of a subsquare) and on a parallel: a square and its
# image across the meridian, or along it in the place's own column (about
# the equator in every column), are equally far, and are written at the
# very same distance, in the order of their locators.
for args, column_line, row_line in [(["JO40HC"], 2 * 2263 + 1, 2 * 3362 + 1),
                                    (["--locate", "0", "180"], 2 * 4320, 4320)]:
    what = f"within of {' '.join(args)}"
    rows = run(["--within=300", "--format=csv", "--precision=6", *args]).decode().splitlines()[1:]
    nearest = {r.split(",")[0]: r.split(",")[1] for r in rows}
    order = [(float(r.split(",")[1]), r.split(",")[0]) for r in rows]
    check(order == sorted(order), f"{what}: order")
    images = 0
    for name, distance in nearest.items():
        column, row = subsquare(name)
        across = subsquare_name((column_line - 1 - column) % 4320, row)
        check(nearest.get(across) == distance, f"{what}: {name} at {distance}, {across} at "
              f"{nearest.get(across)}")
        own = 2 * column <= column_line <= 2 * column + 2 or (column_line == 8640 and column == 0)
        if own or row_line == 4320:
            along = subsquare_name(column, row_line - 1 - row)
            check(nearest.get(along) == distance, f"{what}: {name} at {distance}, {along} at "
                  f"{nearest.get(along)}")
            images += 1
    check(images > 20, f"{what}: {images} squares along the meridian")
names = [r.split(",")[0] for r in run(["--within=300", "--format=csv", "--precision=6",
                                        "JO40HC"]).decode().splitlines()[1:]]
check(names.index("JO30VI") < names.index("JO40RI"), "JO30VI and JO40RI in locator order")
rows = run(["--within=400", "--format=csv", "ND00"]).decode().splitlines()[1:]
order = [(float(r.split(",")[1]), r.split(",")[0]) for r in rows]
check(order == sorted(order), "within 400 of ND00: order")
rows = run(["--within=20100", "--format=csv", "--locate", "1", "1"]).decode().splitlines()
check(len(rows) == 32401, f"20100 km takes in every square: {len(rows) - 1}")


# Every feature names its kind, each kind of one geometry type (or none);
# --features draws only the kinds it names, and every error; a file of
# kinds of one geometry type makes a shapefile.
ogr2ogr = shutil.which("ogr2ogr")
geometry_of = {"square": "Polygon", "centre": "Point", "position": "Point",
               "short_path": "MultiLineString", "long_path": "MultiLineString",
               "stations": "MultiPoint", "greyline": "MultiPoint", "error": None}


def ogr_layer(path, driver):
    """The fields (name: type) and the geometry ogrinfo reads by `driver`."""
    env = dict(os.environ)
    if driver in ("KML", "LIBKML"):
        env["GDAL_SKIP"] = {"KML": "LIBKML", "LIBKML": "KML"}[driver]
    out = subprocess.run([ogrinfo, "-ro", "-al", "-so", path], capture_output=True, text=True,
                         env=env).stdout
    check(f"using driver `{driver}'" in out, f"ogrinfo did not read {path} by {driver}")
    return (dict(re.findall(r"^(\w+): (\w+) \(", out, re.M)),
            re.findall(r"^Geometry: (.+)$", out, re.M))


def shapefile(text, suffix, what):
    """Whether ogr2ogr makes an ESRI Shapefile of a map, without an error."""
    folder = tempfile.mkdtemp(dir=scratch)
    path = os.path.join(folder, "map" + suffix)
    with open(path, "wb") as f:
        f.write(text)
    result = subprocess.run([ogr2ogr, "-f", "ESRI Shapefile", os.path.join(folder, "shp"), path],
                            capture_output=True, text=True)
    made = result.returncode == 0 and not re.search(r"^ERROR \d", result.stderr, re.M)
    if made:
        back = ogr_count(os.path.join(folder, "shp"))
        check(back >= 0, f"{what}: the shapefile reads back")
    return made, result.stderr


def check_types(args, stdin, status, what):
    """KML by LIBKML: every field of the Schema with its type; GeoJSON: a
    field with a fraction among its values is Real."""
    kml = run(["--format=kml", *args], stdin, status)
    path = os.path.join(scratch, "types.kml")
    with open(path, "wb") as f:
        f.write(kml)
    root = ET.fromstring(kml)
    declared = {f.get("name"): f.get("type") for f in root.iter(KML + "SimpleField")}
    fields, _ = ogr_layer(path, "LIBKML")
    ogr_type = {"int": "Integer", "double": "Real", "string": "String"}
    for name, kind in declared.items():
        check(fields.get(name) == ogr_type[kind],
              f"{what}: LIBKML reads {name} as {fields.get(name)}, not {ogr_type[kind]}")
    geojson = run(["--format=geojson", *args], stdin, status)
    path = os.path.join(scratch, "types.geojson")
    with open(path, "wb") as f:
        f.write(geojson)
    fields, _ = ogr_layer(path, "GeoJSON")
    doc = json.loads(geojson)
    for f in doc.get("features", [doc]):
        for name, value in f["properties"].items():
            if isinstance(value, float) and not value.is_integer():
                check(fields.get(name) == "Real", f"{what}: GeoJSON {name} is {fields.get(name)}")
            # GDAL reads ISO 8601 dates and times as such.
            if isinstance(value, str):
                kind = ("DateTime" if re.fullmatch(r"\d{4}-\d\d-\d\dT[\d:]+Z", value) else
                        "Date" if re.fullmatch(r"\d{4}-\d\d-\d\d", value) else "String")
                check(fields.get(name) in (kind, "String"),
                      f"{what}: GeoJSON {name} is {fields.get(name)}")
                if name == "datetime":
                    check(fields.get(name) == "DateTime", f"{what}: GeoJSON datetime")
    return declared


crossing_log = (b"<CALL:5>VK2AB <GRIDSQUARE:4>QF56 <ANT_PATH:1>L <QSO_DATE:8>20261225 "
                b"<TIME_ON:4>0015 <EOR>\n"
                b"<CALL:5>ZL1AA <GRIDSQUARE:6>RF80LQ <QSO_DATE:8>20261225 <TIME_ON:6>001530 <EOR>\n"
                b"<CALL:4>W1AW <GRIDSQUARE:6>FN31PR <EOR>\n"
                b"<CALL:4>BAD1 <GRIDSQUARE:6>FN31ZZ <EOR>\n")
stations_log = crossing_log + (b"<CALL:4>HOME <GRIDSQUARE:6>IO91WM <EOR>\n"
                               b"<CALL:4>FAR1 <GRIDSQUARE:6>IO91WM <ANT_PATH:1>L <EOR>\n")
score_adif = (b"<MY_GRIDSQUARE:6>JO40HC<CALL:4>DL1A<BAND:2>2m<GRIDSQUARE:6>JO41AA<EOR>\n"
              b"<MY_GRIDSQUARE:6>JO40HC<CALL:4>DL1B<BAND:2>2m<GRIDSQUARE:6>JO41XX<EOR>\n"
              b"<MY_GRIDSQUARE:6>JO40HC<CALL:4>DL1C<BAND:4>70cm<GRIDSQUARE:4>RA90"
              b"<VUCC_GRIDS:9>AR09,JO41<EOR>\n")
score_edi = ("[REG1TEST;1]\r\nPWWLo=JO40HC\r\nPBand=144 MHz\r\n[QSORecords;3]\r\n" +
             "".join(f"260905;140{n};OK{n}AB;1;59;00{n};59;00{n};;{w};;;;;\r\n"
                     for n, w in enumerate(["JO41AA", "JO41XX", "IO91WM"], 1)) +
             "[END;]\r\n").encode()
scenarios = [
    (["--adif", "--score"], score_adif, 0),
    (["--edi", "--score"], score_edi, 0),
    (["IO91WM", "PM95VQ"], b"", 0),
    (["KP20LE", "kp20le"], b"", 0),
    (["--locate", "51.52", "-0.125"], b"", 0),
    (["--batch"], b"IO91WM PM95VQ\nJO40HC QF56OD\nsa00aa JO40\nKP20LE KP20LE\nJO\n", 1),
    (["--batch", "--locate"], b"51.5 -0.1\n91 0\n", 1),
    (["--within=300", "IO91WM"], b"", 0),
    (["--within=300", "--locate", "-33.9", "151.2"], b"", 0),
    (["--adif", "--from=IO91WM"], stations_log, 1),
    (["--sun", "--date=2026-12-22", "IO91WM", "QF56OD"], b"", 0),
    (["--sun", "--date=2026-12-22", "--batch", "--locate"], b"51.5 -0.1\n-33.9 151.2\n", 0),
    (["--sun", "--date=2026-12-22", "JO40HC"], b"", 0),
]
for args, stdin, status in scenarios:
    what = " ".join(args)
    features, _ = both(args, stdin, status, what=what)
    kinds = []
    for f in features:
        kind = f["properties"].get("kind")
        check(kind in geometry_of, f"{what}: kind {kind!r}")
        if kind not in geometry_of:
            continue
        # The line's number first where the answer has one, then the kind.
        names = list(f["properties"])
        check(names[:2] == ["line", "kind"] if "line" in names else names[0] == "kind",
              f"{what}: properties {names[:3]}")
        shape = f["geometry"] and f["geometry"]["type"]
        check(shape == geometry_of[kind] or (shape is None and kind.endswith("_path")),
              f"{what}: a {kind} of geometry {shape}")
        if kind not in kinds:
            kinds.append(kind)
    # The default draws every kind, so one geometry type is not that of the
    # whole file where it has two: the shapefile it cannot make shows it.
    if len({geometry_of[k] for k in kinds} - {None}) > 1:
        made, _ = shapefile(run(["--format=geojson", *args], stdin, status), ".geojson", what)
        check(not made, f"{what}: a shapefile of mixed geometries")
    choices = [[k] for k in kinds]
    for together in (["short_path", "long_path"], ["centre", "position"], ["square", "error"]):
        if len(set(together) & set(kinds)) == 2:
            choices.append(together)
    for choice in choices:
        option = "--features=" + ",".join(choice)
        chosen, marks = both([option, *args], stdin, status, what=f"{option} {what}")
        want = [f for f in features if f["properties"].get("kind") in choice]
        check(chosen == want, f"{option} {what}: {len(chosen)} features, not {len(want)}")
        # GDAL's KML readers name no geometry type of a layer, so that a
        # shapefile takes that of the first feature, which an error has
        # none of: a KML of errors and another kind makes none.
        maps = [(run(["--format=geojson", option, *args], stdin, status), ".geojson")]
        if "error" not in choice or len(choice) == 1:
            maps.append((run(["--format=kml", option, *args], stdin, status), ".kml"))
        for text, suffix in maps:
            made, why = shapefile(text, suffix, f"{option} {what}")
            check(made, f"{option} {what}{suffix}: no shapefile: {why[-300:]}")
    check_types(args, stdin, status, what)

# A lone feature not drawn leaves an empty collection; an error too.
features, _ = both(["--features=square", "sa00aa"], status=1)
check(features == [], f"an error not drawn: {features}")
features, _ = both(["--features=error", "JO"])
check(features == [], f"a square not drawn: {features}")

# A kind that the run's kind of answer never draws is refused, naming what
# its map draws, though another answer of the same mode draws it.
for args, draws in [(["--features=short_path", "IO91WM"], "square, error"),
                    (["--features=position", "IO91WM", "JO40HC"],
                     "square, centre, short_path, long_path, error"),
                    (["--features=centre", "--locate", "51.52", "-0.125"],
                     "square, position, error"),
                    (["--features=greyline", "--sun", "JO40HC"], "centre, error"),
                    (["--features=square", "--batch", "--locate"], None)]:
    for fmt in ("--format=geojson", "--format=kml"):
        result = subprocess.run([zarv, fmt, *args], input=b"51.5 -0.1\n", capture_output=True)
        what = " ".join([fmt, *args])
        if draws is None:
            check(result.returncode == 0 and result.stdout, f"{what}: refused {result.stderr!r}")
            continue
        want = (f"zarv: --features names nothing this map draws; it draws {draws}\n"
                "Try 'zarv --help' for more information.\n").encode()
        check((result.returncode, result.stdout, result.stderr) == (2, b"", want),
              f"{what}: {result.returncode} {result.stderr!r}")

# Distances, courses and positions are numbers to GDAL, counts and line
# numbers whole, words text, in every kind of map.
declared = check_types(["--adif", "--from=IO91WM"], stations_log, 1, "log types")
for name in ("distance_km", "contact_distance_km", "long_path_distance_km", "logged_distance_km",
             "bearing_ab", "latitude_a", "longitude_b"):
    check(declared.get(name) == "double", f"log schema: {name} {declared.get(name)}")
for name in ("record", "line"):
    check(declared.get(name) == "int", f"log schema: {name} {declared.get(name)}")
for name in ("call", "time_on", "datetime", "qso_date", "kind", "error"):
    check(declared.get(name) == "string", f"log schema: {name} {declared.get(name)}")
declared = check_types(["--batch", "--units=nmi"], b"IO91WM PM95VQ\nxx\n", 1, "batch types")
check(declared.get("distance_nmi") == "double" and declared.get("line") == "int",
      f"batch schema: {declared}")
declared = check_types(["--sun", "--date=2026-06-21", "KP20LE", "KP21LE"], b"", 0, "sun types")
check(declared.get("greyline_count") == "int" and declared.get("greyline_1_minutes") == "int" and
      declared.get("max_altitude") == "double" and declared.get("dawn") == "string",
      f"sun schema: {declared}")
declared = check_types(["--within=300", "JO40HC"], b"", 0, "within types")
check(all(declared.get(n) == "double" for n in ("nearest_km", "centre_km", "within_km",
                                                  "bearing")), f"within schema: {declared}")

# A log's squares worked: a square each by band, its contacts whole
# numbers to GDAL from KML's Schema and from GeoJSON's values alike.
for args, stdin, want in [(["--adif", "--score"], score_adif,
                           {("2m", "JO41"): 2, ("70cm", "RA90"): 1, ("70cm", "AR09"): 1,
                            ("70cm", "JO41"): 1}),
                          (["--edi", "--score"], score_edi,
                           {("144 MHz", "JO41"): 2, ("144 MHz", "IO91"): 1})]:
    what = " ".join(args)
    features, marks = both(args, stdin, 0, what=what)
    got = {(f["properties"]["band"], f["properties"]["locator"]): f["properties"]["contacts"]
           for f in features}
    check(len(features) == len(want) and got == want, f"{what}: {got}")
    declared = check_types(args, stdin, 0, what)
    check(declared == {"kind": "string", "band": "string", "locator": "string",
                       "contacts": "int"}, f"{what}: schema {declared}")
    for suffix, driver in ((".kml", "LIBKML"), (".geojson", "GeoJSON")):
        path = os.path.join(scratch, "score" + suffix)
        with open(path, "wb") as f:
            f.write(run(["--format=" + suffix[1:], *args], stdin))
        fields, geometries = ogr_layer(path, driver)
        check(fields.get("contacts") == "Integer" and geometries in (["Polygon"], ["Unknown (any)"]),
              f"{what}{suffix}: {driver} reads {fields} {geometries}")
        check(ogr_count(path, driver if driver != "GeoJSON" else None) == len(want),
              f"{what}{suffix}: {driver} counts")
    # Each polygon the square's outline: AR09's and RA90's at the map's edges.
    for f in features:
        ring = f["geometry"]["coordinates"][0]
        square = f["properties"]["locator"]
        west = (ord(square[0]) - 65) * 20 - 180 + int(square[2]) * 2
        south = (ord(square[1]) - 65) * 10 - 90 + int(square[3])
        check((min(p[0] for p in ring), max(p[0] for p in ring), min(p[1] for p in ring),
               max(p[1] for p in ring)) == (west, west + 2, south, south + 1),
              f"{what}: {square} {ring}")

# A log's paths, across 180 degrees or not, are of one geometry type, and
# its contacts carry their date and time.
geojson = run(["--format=geojson", "--adif", "--from=IO91WM"], crossing_log, 1)
path = os.path.join(scratch, "log.geojson")
with open(path, "wb") as f:
    f.write(geojson)
_, geometries = ogr_layer(path, "GeoJSON")
check(geometries == ["Multi Line String"], f"a log across 180: {geometries}")
features = json.loads(geojson)["features"]
check([len(f["geometry"]["coordinates"]) for f in features if f["geometry"]][0] == 2,
      "the long path to VK2AB is cut at 180")
check([f["properties"].get("datetime") for f in features] ==
      ["2026-12-25T00:15Z", "2026-12-25T00:15:30Z", None, None], "a log's date-times")

shutil.rmtree(scratch)
for f in failures[:50]:
    print(f)
print(f"map_test.py: {len(failures)} failures")
sys.exit(1 if failures else 0)
