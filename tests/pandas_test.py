#!/usr/bin/env python3
"""Reads a log's CSV answers (--adif --format=csv) with pandas, as a
spreadsheet user would: the contact's date and time come back as
date-times where the record has them (and none where it does not), the
distances as numbers, and time_on, read as text, keeps its leading zeros.
Then CSV input (--batch --columns) of the shapes of csv_shapes.py beside
pandas' own reading of the same bytes: the same rows, fields and lines.

    pandas_test.py ZARV
"""
import csv
import io
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from csv_shapes import SHAPES, answers_wrong, zarv_rows  # noqa: E402

try:
    import pandas as pd
except ImportError:
    print("pandas_test.py: needs pandas (python3-pandas)")
    sys.exit(77)

zarv = sys.argv[1]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


# (QSO_DATE, TIME_ON, the date-time pandas should read, or None)
records = [
    ("20261225", "001500", pd.Timestamp("2026-12-25T00:15:00Z")),
    ("20261225", "0015", pd.Timestamp("2026-12-25T00:15:00Z")),
    ("20240229", "235959", pd.Timestamp("2024-02-29T23:59:59Z")),
    ("20230229", "1200", None),
    ("20261225", "2400", None),
    ("", "1200", None),
    ("20261225", "", None),
]


def field(name, data):
    return f"<{name}:{len(data)}>{data} " if data else ""


log = "".join(f"<CALL:4>K{i}AA <MY_GRIDSQUARE:6>IO91WM <GRIDSQUARE:6>JO40HC "
              f"{field('QSO_DATE', d)}{field('TIME_ON', t)}<EOR>\n"
              for i, (d, t, _) in enumerate(records))
result = subprocess.run([zarv, "--adif", "--quiet", "--format=csv"], input=log.encode(),
                        capture_output=True, env={"LC_ALL": "C"})
check(result.returncode == 0 and not result.stderr,
      f"status {result.returncode}, {result.stderr!r}")
table = pd.read_csv(io.BytesIO(result.stdout), parse_dates=["datetime"],
                    dtype={"qso_date": str, "time_on": str})
check(str(table["datetime"].dtype) == "datetime64[ns, UTC]",
      f"datetime read as {table['datetime'].dtype}")
check(table["distance_km"].dtype.kind == "f", f"distance_km read as {table['distance_km'].dtype}")
check(len(table) == len(records), f"{len(table)} rows of {len(records)}")
for (date, time, want), got, time_on in zip(records, table["datetime"], table["time_on"]):
    if want is None:
        check(pd.isna(got), f"{date} {time}: {got}, not none")
    else:
        check(got == want, f"{date} {time}: {got}, not {want}")
    check((time_on if isinstance(time_on, str) else "") == time,
          f"{date} {time}: time_on {time_on!r}")

# CSV input beside pandas. Its ordinary read (the separator given, every
# field as text) gives the rows and their fields: it skips blank lines by
# default (skip_blank_lines), reads a CR alone as a line end, takes the
# first line that is not blank for its header, keeps a line of "" as a row
# (of empty fields, as zarv copies a short row) and pads short rows with
# empty fields. pandas numbers no line, so the lines come from a second
# read of every line as it stands (skip_blank_lines=False, no header, no
# quoting, so that a line of "" is not as empty as a blank one): as no cell
# holds a line break, its row i is line i + 1, and the rows of the
# ordinary read are, in order, its lines that are not blank.
for what, separator, data in SHAPES:
    frame = pd.read_csv(io.BytesIO(data), sep=separator, dtype=str, keep_default_na=False)
    header = list(frame.columns)
    every_line = pd.read_csv(io.BytesIO(data), sep=separator, header=None, names=range(16),
                             dtype=str, keep_default_na=False, skip_blank_lines=False,
                             quoting=csv.QUOTE_NONE)
    lines = [i + 1 for i, cells in enumerate(every_line.values.tolist()) if any(cells)]
    check(len(lines) == len(frame) + 1,
          f"{what}: pandas reads {len(frame)} rows and a header from {len(lines)} lines")
    want = list(zip(lines[1:], frame.values.tolist()))
    status, err, names, got = zarv_rows(zarv, data, len(header))
    check(names == header, f"{what}: zarv's header {names!r}, pandas' {header!r}")
    check([(line, fields) for line, fields, _, _ in got] == want,
          f"{what}: zarv reads {[(line, fields) for line, fields, _, _ in got]!r}, pandas {want!r}")
    wrong = answers_wrong(got, header.index("Loc")) if "Loc" in header else got
    check(not wrong, f"{what}: answers {wrong!r}")
    errors = any(error for _, _, _, error in got)
    check(status == (1 if errors else 0) and err == b"", f"{what}: status {status}, {err!r}")

for f in failures:
    print(f)
print(f"pandas_test.py: {len(failures)} failures")
sys.exit(1 if failures else 0)
