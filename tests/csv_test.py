#!/usr/bin/env python3
"""Reads zarv's CSV back with Python's csv module: hostile words come back
as they were given, and every row has the header's columns.

    csv_test.py ZARV
"""
import csv
import io
import subprocess
import sys

zarv = sys.argv[1]
failures = []


def rows(*words, status):
    result = subprocess.run([zarv, "--format=csv", "--", *words], capture_output=True,
                            env={"LC_ALL": "C", "OWNZARV": "io91wm"})
    if result.returncode != status or result.stderr:
        failures.append(f"{words!r}: status {result.returncode}, stderr {result.stderr!r}")
        return []
    # latin-1 maps every byte to one character, so the words compare byte for byte.
    table = list(csv.reader(io.StringIO(result.stdout.decode("latin-1"), newline=""),
                            strict=True))
    if len(table) != 2 or len(table[1]) != len(table[0]):
        failures.append(f"{words!r}: rows {table!r}")
        return []
    return [dict(zip(table[0], table[1]))]


def check(condition, what):
    if not condition:
        failures.append(what)


hostile = [b"", b"a,b", b'say "hi"', b"line\nbreak", b"cr\rlf\r\n", b'",', b"\t;|",
           bytes(range(1, 32)), bytes(range(0x80, 0x100)), b"caf\xc3\xa9",
           b"q" * 100000, b"-", b"--", b" lead and trail "]
for word in hostile:
    text = word.decode("latin-1")
    for row in rows(word, status=1):
        check(row["locator"] == text, f"coordinates echo of {word[:40]!r}: {row['locator'][:40]!r}")
        check(row["error"] == "invalid locator", f"error of {word[:40]!r}")
        check(all(row[k] == "" for k in ("latitude", "longitude", "south", "east")),
              f"empty fields for {word[:40]!r}")
    if word != b"-":  # the home locator as the first of two
        for row in rows(word, b"JO40HC", status=1):
            check(row["a"] == text and row["b"] == "", f"a echo of {word[:40]!r}")
    for row in rows(b"JO40HC", word, status=1):
        check(row["b"] == text and row["a"] == "", f"b echo of {word[:40]!r}")

for row in rows(b"io91wm", b"JO40HC12ab", status=0):
    check(row["a"] == "IO91WM" and row["b"] == "JO40HC12AB", f"locators {row!r}")
    for name in ("latitude_a", "longitude_b", "distance_km", "bearing_ab", "bearing_ba",
                 "long_path_distance_km", "long_path_bearing_ab", "long_path_bearing_ba"):
        value = row[name]
        check("e" not in value.lower() and float(value) == float(value), f"{name}: {value}")
    check(abs(float(row["distance_km"]) + float(row["long_path_distance_km"]) - 40009) < 1e-9,
          "the two paths make the circumference")
    check(row["error"] == "", "no error")

for row in rows(b"-", b"io91wm", status=0):
    check(row["distance_km"] == "0" and row["bearing_ab"] == "", f"same locators {row!r}")

# The sun's day in each kind: its header's names, and every row, answered
# or at fault, command line or batch, has the header's columns, the word at
# fault in its own.
place = ["state", "dawn", "sunrise", "noon", "sunset", "dusk", "max_altitude"]
greyline = ["greyline_start", "greyline_end", "greyline_minutes", "greyline_count"]
sun_headers = {
    "locator": ["locator", "date"] + place + ["error"],
    "pair": ["a", "b", "date"] + [n + "_a" for n in place] + [n + "_b" for n in place] +
            greyline + ["error"],
    "position": ["latitude", "longitude", "date"] + place + ["error"],
}


def sun_table(options, words=(), lines=None, status=0):
    result = subprocess.run([zarv, "--format=csv", "--sun", "--date=2026-06-21", *options,
                             "--", *words], input=lines, capture_output=True,
                            env={"LC_ALL": "C", "OWNZARV": "io91wm"})
    if result.returncode != status or result.stderr:
        failures.append(f"sun {options!r} {words!r}: status {result.returncode}, "
                        f"stderr {result.stderr!r}")
        return []
    table = list(csv.reader(io.StringIO(result.stdout.decode("latin-1"), newline=""),
                            strict=True))
    for row in table[1:]:
        check(len(row) == len(table[0]), f"sun {options!r} {words!r}: {row!r}")
    return table


for kind, options, words, at_fault in [
        ("locator", [], [b"KP20LE"], []), ("locator", [], [b"JO"], []),
        ("locator", [], [b'say "hi",'], ["locator"]),
        ("pair", [], [b"KP20LE", b"kp21le"], []), ("pair", [], [b"JJ00AA", b"AR09AX"], []),
        ("pair", [], [b"a,b", b"KP21LE"], ["a"]), ("pair", [], [b"KP20LE", b"line\nbreak"], ["b"]),
        ("pair", ["--from=KP20LE"], [b"xx"], ["b"]),
        ("position", ["--locate"], [b"78.2", b"15.6"], []),
        ("position", ["--locate"], [b"91", b"0"], ["latitude"]),
        ("position", ["--locate"], [b"0", b'"181"'], ["longitude"])]:
    table = sun_table(options, words, status=1 if at_fault else 0)
    if not table:
        continue
    check(table[0] == sun_headers[kind], f"sun header of {kind}: {table[0]!r}")
    check(len(table) == 2, f"sun {words!r}: {len(table)} rows")
    row = dict(zip(table[0], table[-1]))
    for name in at_fault:
        check(row[name].encode("latin-1") in words, f"sun echo in {name}: {row!r}")
        check(row["error"] != "" and
              all(v == "" for n, v in row.items() if n not in at_fault + ["error"]),
              f"sun error of {words!r}: {row!r}")
    if not at_fault:
        check(row["error"] == "" and row["date"] == "2026-06-21", f"sun {words!r}: {row!r}")

for kind, options, lines in [
        ("locator", ["--batch"], b"KP20LE\nxx\na b c\n\nJO\n"),
        ("pair", ["--batch"], b"KP20LE KP21LE\nxx KP21LE\na\na b c\n"),
        ("position", ["--batch", "--locate"], b"1\n52 13\n91 0\n1 2 3\n")]:
    table = sun_table(options, lines=lines, status=1)
    if table:
        check(table[0] == ["line"] + sun_headers[kind], f"sun batch header of {kind}: {table[0]!r}")
        check(len(table) == 5, f"sun batch of {kind}: {len(table)} rows")

# A log's answers: the words of each record come back as they were (but
# for the blanks and tabs around them), and every row has the header's
# columns.
def field(name, data):
    return b"<" + name + b":" + str(len(data)).encode() + b">" + data


log = b"".join(field(b"CALL", word) + field(b"GRIDSQUARE", b"JO40HC") + b" <EOR>\r\n"
               for word in hostile if word) + field(b"CALL", b"X") + field(b"GRIDSQUARE", b"JO4") + b"<EOR>"
result = subprocess.run([zarv, "--adif", "--format=csv", "--from=IO91WM"], input=log,
                        capture_output=True, env={"LC_ALL": "C"})
calls = [w.decode("latin-1").strip(" \t") for w in hostile if w] + ["X"]
summary = (f"zarv: records: {len(calls)} read, {len(calls) - 1} answered, 0 without a place, "
           f"1 refused\n").encode()
check(result.returncode == 1 and result.stderr == summary,
      f"log: {result.returncode} {result.stderr!r}")
table = list(csv.reader(io.StringIO(result.stdout.decode("latin-1"), newline=""), strict=True))
check(len(table) == len(calls) + 1, f"log rows: {len(table)}")
for number, (row, call) in enumerate(zip(table[1:], calls), start=1):
    answer = dict(zip(table[0], row))
    check(len(row) == len(table[0]), f"log row {number}: {len(row)} columns")
    check(answer["record"] == str(number) and answer["call"] == call,
          f"log row {number}: {answer['call'][:40]!r}")
    if call == "X":
        check(answer["error"] == "invalid GRIDSQUARE 'JO4'" and answer["distance_km"] == "",
              f"log error {answer!r}")
    else:
        check(abs(float(answer["distance_km"]) - 633.8659514499777) < 1e-9 and
              answer["error"] == "", f"log distance {answer['distance_km']}")

# CSV input (--batch --columns) of the shapes spreadsheets and scripts
# write, beside Python's reader: the same rows with the same fields, each
# numbered by the line it begins on, blank lines skipped, and a row of ""
# a row of one empty field. Each separator is the one given to Python.
def python_rows(data, separator):
    reader = csv.reader(io.StringIO(data.decode("latin-1"), newline=""), delimiter=separator)
    rows, at = [], 0
    for record in reader:
        if record:
            rows.append((at + 1, record))
        at = reader.line_num
    return rows


for name, separator, data in [
        ("lone CRs (old Mac Excel)", ",", b"Call,Loc,Name\rG4XYZ,IO91WM,Smith\rDL1AB,JO40HC,Jurgen\r"),
        ("lone CRs, a quoted CR and CR LF", ",",
         b'Call,Loc,Name\rG4XYZ,IO91WM,"a\rb"\r\nDL1AB,JO40HC,"c\r\nd"\rF5X,JN18DU,e'),
        ("a blank line before semicolons", ";", b"\nCall;Loc\nG4XYZ;IO91WM\n"),
        ("blank lines before tabs", "\t", b"\r\n\r\nCall\tLoc\r\nG4XYZ\tIO91WM\r\n\r\n"),
        ("R's write.csv quoting every field", ",",
         b'"Call","Loc"\n"G4XYZ","IO91WM"\n""\n\n"DL1AB",""\n'),
        ("a row of \"\" in CR lines", ";", b'Call;Loc\r""\r\rG4XYZ;IO91WM\r'),
        ("one column of \"\"", ",", b'"Loc"\r\n""\r\n\r\n"IO91WM"\r\n')]:
    want = python_rows(data, separator)
    result = subprocess.run([zarv, "--batch", "--columns=Loc"], input=data, capture_output=True,
                            env={"LC_ALL": "C"})
    table = list(csv.reader(io.StringIO(result.stdout.decode("latin-1"), newline=""),
                            strict=True))
    if not table or table[0][:len(want[0][1]) + 1] != ["line"] + want[0][1]:
        failures.append(f"CSV input, {name}: header {table[:1]!r}, not {want[0][1]!r}")
        continue
    width = len(want[0][1])
    got = [(int(row[0]), row[1:1 + width]) for row in table[1:]]
    # Python gives a row short of fields as it is; zarv copies it as empty.
    check(got == [(line, record + [""] * (width - len(record))) for line, record in want[1:]],
          f"CSV input, {name}: rows {got!r}, not {want[1:]!r}")
    bad = any(row[-1] != "" for row in table[1:])
    check(result.returncode == (1 if bad else 0) and result.stderr == b"",
          f"CSV input, {name}: status {result.returncode}, {result.stderr!r}")
    # A row of "" alone is short of the locator's column, or where it is
    # the only column, an invalid locator: either way an error.
    check(all(row[-1] != "" for row in table[1:] if row[2] == ""),
          f"CSV input, {name}: an empty locator answered {table!r}")

if failures:
    print("\n".join(failures))
    sys.exit(1)
