#!/usr/bin/env python3
"""CSV input as spreadsheets write it: a sheet made here (a flat .fods),
turned into an .ods and exported to CSV by LibreOffice (commas,
semicolons, tabs; UTF-8), and the same rows as Excel writes them (a
byte-order mark, semicolons, CR LF), each answered by zarv --batch
--columns and read back with Python's csv module and pandas. Every row's
call sign must come back with its own fields and with the distance of its
two locators, computed here on zarv's sphere; the positions with their
locators. Then the shapes of csv_shapes.py (lines ended by CR alone, blank
lines before a header, a row of "") imported by LibreOffice itself, whose
sheet must hold zarv's rows, fields and line numbers.

    spreadsheet_test.py ZARV

Exits 77 (skipped) where LibreOffice's soffice is not installed.
"""
import csv
import io
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
from xml.sax.saxutils import escape

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from csv_shapes import SHAPES, answers_wrong, zarv_rows  # noqa: E402

zarv = sys.argv[1]
soffice = shutil.which("soffice")
if soffice is None:
    print("spreadsheet_test: no soffice (libreoffice-calc-nogui); skipped")
    sys.exit(77)
import pandas  # python3-pandas, beside LibreOffice in test.sh's requirements

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


# Call, station A, station B, a name (a comma, quotes, accents, a line
# break, a semicolon), and a position as numbers.
rows = [
    ["G4XYZ", "JO40HC", "IO91WM", "Smith, John", 51.52, -0.125],
    ["F5ABC", "JO40HC", "JN18DU", 'Émile "Le Grand" Dupré', 48.85, 2.35],
    ["DL1XYZ", "JO40HC", "JO62QM", "Jürgen\nzweite Zeile", 52.52, 13.4],
    ["VK2DEF", "io91wm", "QF56OD", "Bruce; a semicolon", -33.87, 151.21],
    ["W1AW", "JO40HC", "FN31PR", "Hiram", 41.71, -72.72],
    ["BAD1", "JO40HC", "ZZ99", "nobody", 95.0, 0.0],
]
header = ["Call", "MyGrid", "Grid", "Name", "Lat", "Lon"]
calls = {r[0]: r for r in rows}

# zarv's sphere: 40009 km round.
radius = 40009 / (2 * math.pi)


def centre(locator):
    """The centre of a locator of 2, 4 or 6 characters; None for none."""
    loc = locator.upper()
    if len(loc) not in (2, 4, 6):
        return None
    lon, lat, w, h = -180.0, -90.0, 360.0, 180.0
    for i, (letters, count) in enumerate([("A", 18), ("0", 10), ("A", 24)][: len(loc) // 2]):
        a, b = ord(loc[2 * i]) - ord(letters), ord(loc[2 * i + 1]) - ord(letters)
        if not (0 <= a < count and 0 <= b < count):
            return None
        w, h = w / count, h / count
        lon, lat = lon + a * w, lat + b * h
    return lat + h / 2, lon + w / 2


def distance(a, b):
    (la1, lo1), (la2, lo2) = (tuple(map(math.radians, p)) for p in (centre(a), centre(b)))
    s = math.sin((la2 - la1) / 2) ** 2 + math.cos(la1) * math.cos(la2) * math.sin((lo2 - lo1) / 2) ** 2
    return 2 * radius * math.asin(math.sqrt(s))


def locator_of(lat, lon):
    """The six-character locator of the square that holds a position."""
    x, y = lon + 180, lat + 90
    out = ""
    for letters, count, w, h in [("A", 18, 20, 10), ("0", 10, 2, 1), ("A", 24, 2 / 24, 1 / 24)]:
        a, b = int(x // w), int(y // h)
        out += chr(ord(letters) + a) + chr(ord(letters) + b)
        x, y = x - a * w, y - b * h
    return out


def fods():
    """The rows as a flat OpenDocument spreadsheet: a line break in a cell
    is two paragraphs, the position numbers."""
    def cell(value):
        if isinstance(value, float):
            return (f'<table:table-cell office:value-type="float" office:value="{value!r}">'
                    f"<text:p>{value!r}</text:p></table:table-cell>")
        paragraphs = "".join(
            "<text:p>" + escape(line) + "</text:p>"
            for line in value.split("\n"))
        return f'<table:table-cell office:value-type="string">{paragraphs}</table:table-cell>'

    body = "".join("<table:table-row>" + "".join(cell(v) for v in row) + "</table:table-row>"
                   for row in [header] + rows)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
            'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
            'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2" '
            'office:mimetype="application/vnd.oasis.opendocument.spreadsheet">'
            '<office:body><office:spreadsheet><table:table table:name="Log">'
            + body + "</table:table></office:spreadsheet></office:body></office:document>\n")


work = tempfile.mkdtemp(prefix="zarv-sheet-")
try:
    profile = "file://" + os.path.join(work, "profile")

    def convert(source, target, out_dir, import_filter=None):
        os.makedirs(out_dir, exist_ok=True)
        sources = source if isinstance(source, list) else [source]
        subprocess.run([soffice, f"-env:UserInstallation={profile}", "--headless",
                        *([f"--infilter={import_filter}"] if import_filter else []),
                        "--convert-to", target, "--outdir", out_dir, *sources],
                       check=True, capture_output=True, timeout=300)

    with open(os.path.join(work, "log.fods"), "w", encoding="utf-8") as f:
        f.write(fods())
    convert(os.path.join(work, "log.fods"), "ods", work)
    ods = os.path.join(work, "log.ods")
    check(os.path.exists(ods), "no .ods made")

    # LibreOffice's CSV filter: separator, quote (34), UTF-8 (76), from row 1.
    exports = {}
    for name, separator in [("comma", ","), ("semicolon", ";"), ("tab", "\t")]:
        out_dir = os.path.join(work, name)
        convert(ods, f"csv:Text - txt - csv (StarCalc):{ord(separator)},34,76,1", out_dir)
        exports["LibreOffice " + name] = (os.path.join(out_dir, "log.csv"), separator)
    # As Excel writes "CSV UTF-8" where a comma is the decimal separator.
    excel = os.path.join(work, "excel.csv")
    with open(excel, "w", encoding="utf-8-sig", newline="") as f:
        csv.writer(f, delimiter=";", lineterminator="\r\n").writerows(
            [header] + [[str(v) for v in r] for r in rows])
    exports["Excel"] = (excel, ";")

    def zarv_run(*words):
        result = subprocess.run([zarv, "--batch", *words], capture_output=True,
                                env={"LC_ALL": "C", "OWNZARV": "io91wm"})
        check(result.returncode == 1, f"{words}: status {result.returncode}")  # BAD1
        check(result.stderr == b"", f"{words}: {result.stderr!r}")
        return result.stdout.decode("utf-8")

    for source, (path, separator) in exports.items():
        with open(path, "rb") as f:
            raw = f.read()
        check(b"Smith, John" in raw and "é".encode() in raw, f"{source}: the export {raw[:200]!r}")
        # Where each record begins, as Python's reader counts its lines.
        with open(path, encoding="utf-8-sig", newline="") as f:
            reader = csv.reader(f, delimiter=separator)
            starts, at = {}, 0
            for record in reader:
                starts[record[0]] = at + 1
                at = reader.line_num

        # A pair each, by name, read back with csv.
        table = list(csv.DictReader(io.StringIO(zarv_run("--columns=MyGrid,Grid", path), newline=""),
                                    strict=True))
        check(len(table) == len(rows), f"{source}: {len(table)} rows")
        for row in table:
            call = row["Call"]
            want = calls.get(call)
            if want is None:
                failures.append(f"{source}: a row of no call sign {row!r}")
                continue
            check([row[h] for h in header[:4]] == [str(v) for v in want[:4]],
                  f"{source}: {call}'s fields {row!r}")
            check(int(row["line"]) == starts[call], f"{source}: {call} on line {row['line']}")
            if centre(want[2]) is None:
                check(row["error"] == "invalid locator" and row["distance_km"] == "",
                      f"{source}: {call} {row!r}")
                continue
            check(row["error"] == "" and abs(float(row["distance_km"]) - distance(want[1], want[2])) < 1e-6,
                  f"{source}: {call} at {row['distance_km']} km, not {distance(want[1], want[2])}")

        # The same by number, in JSON Lines.
        for line in zarv_run("--columns=2,3", "--format=json", path).splitlines():
            answer = json.loads(line)
            want = calls[answer["row"]["Call"]]
            check(answer["row"]["Name"] == want[3], f"{source}: JSON {answer['row']!r}")
            if "error" not in answer:
                check(abs(answer["distance_km"] - distance(want[1], want[2])) < 1e-6,
                      f"{source}: JSON {answer!r}")

        # The positions, read back with pandas, every field as text.
        frame = pandas.read_csv(io.StringIO(zarv_run("--locate", "--columns=Lat,Lon", path)),
                                dtype=str, keep_default_na=False)
        check(list(frame.columns[:7]) == ["line"] + header, f"{source}: columns {list(frame.columns)}")
        for _, row in frame.iterrows():
            want = calls[row["Call"]]
            if abs(want[4]) > 90:
                check(row["error"] == "invalid latitude", f"{source}: {row.to_dict()}")
                continue
            check(row["locator"] == locator_of(want[4], want[5]) and row["Name"] == want[3],
                  f"{source}: {row['Call']} at {row['locator']}, not {locator_of(want[4], want[5])}")

    # The shapes of csv_shapes.py as LibreOffice imports them (its Text CSV
    # filter, the separator named, UTF-8, from row 1), read from the flat
    # sheet it saves. It reads a CR alone as a line end, as zarv does, but
    # keeps every line as a row of the sheet: a blank line is an empty row,
    # which zarv skips and counts, and a line of "" is as empty in the sheet
    # as a blank one, where zarv answers it as a row of one empty field.
    # So zarv's rows must be the sheet's rows after its header (its first
    # row that is not empty), each on the line of its row's number: every
    # row that holds a cell, and the empty rows whose line in the file
    # holds a byte (the test's own split of the file at CR LF, CR and LF,
    # which no quoted line break makes ambiguous here, and which must give
    # as many lines as the sheet has rows).
    office = "urn:oasis:names:tc:opendocument:xmlns:office:1.0"
    table_ns = "urn:oasis:names:tc:opendocument:xmlns:table:1.0"
    text_ns = "urn:oasis:names:tc:opendocument:xmlns:text:1.0"

    def paragraph_text(p):
        out = p.text or ""
        for child in p:
            if child.tag == f"{{{text_ns}}}s":
                out += " " * int(child.get(f"{{{text_ns}}}c", "1"))
            else:
                out += "".join(child.itertext())
            out += child.tail or ""
        return out

    def sheet_rows(path):
        """The rows of the first table of a flat sheet, each a list of its
        cells' texts without the empty ones at its end."""
        rows = []
        table = ElementTree.parse(path).getroot().find(f".//{{{table_ns}}}table")
        for row in table.iter(f"{{{table_ns}}}table-row"):
            cells = []
            for c in row:
                if c.tag not in (f"{{{table_ns}}}table-cell", f"{{{table_ns}}}covered-table-cell"):
                    continue
                text = "\n".join(paragraph_text(p) for p in c.findall(f"{{{text_ns}}}p"))
                cells += [text] * int(c.get(f"{{{table_ns}}}number-columns-repeated", "1"))
            while cells and cells[-1] == "":
                cells.pop()
            rows += [cells] * int(row.get(f"{{{table_ns}}}number-rows-repeated", "1"))
        return rows

    shapes_dir = os.path.join(work, "shapes")
    os.makedirs(shapes_dir)
    for separator in sorted({s for _, s, _ in SHAPES}):
        sources = []
        for i, (_, s, data) in enumerate(SHAPES):
            if s == separator:
                sources.append(os.path.join(shapes_dir, f"shape{i}.csv"))
                with open(sources[-1], "wb") as f:
                    f.write(data)
        convert(sources, "fods", shapes_dir, f"CSV:{ord(separator)},34,76,1")
    for i, (what, separator, data) in enumerate(SHAPES):
        sheet = sheet_rows(os.path.join(shapes_dir, f"shape{i}.fods"))
        lines = re.split(rb"\r\n|\r|\n", data)
        if lines[-1] == b"":
            lines.pop()
        check(len(sheet) <= len(lines) and all(lines[r] == b"" for r in range(len(sheet), len(lines))),
              f"LibreOffice, {what}: {len(sheet)} rows for {len(lines)} lines: {sheet!r}")
        sheet += [[]] * (len(lines) - len(sheet))
        first = next(r for r, cells in enumerate(sheet) if cells)
        header = sheet[first]
        want = [(r + 1, cells + [""] * (len(header) - len(cells)))
                for r, cells in enumerate(sheet) if r > first and (cells or lines[r] != b"")]
        status, err, names, got = zarv_rows(zarv, data, len(header))
        check(names == header, f"LibreOffice, {what}: zarv's header {names!r}, the sheet's {header!r}")
        check([(line, fields) for line, fields, _, _ in got] == want,
              f"LibreOffice, {what}: zarv reads {[(line, fields) for line, fields, _, _ in got]!r}, "
              f"the sheet holds {want!r}")
        wrong = answers_wrong(got, header.index("Loc")) if "Loc" in header else got
        check(not wrong, f"LibreOffice, {what}: answers {wrong!r}")
        errors = any(error for _, _, _, error in got)
        check(status == (1 if errors else 0) and err == b"",
              f"LibreOffice, {what}: status {status}, {err!r}")
finally:
    shutil.rmtree(work, ignore_errors=True)

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
