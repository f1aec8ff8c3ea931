#!/usr/bin/env python3
"""Reads a log's CSV answers (--adif --format=csv) with pandas, as a
spreadsheet user would: the contact's date and time come back as
date-times where the record has them (and none where it does not), the
distances as numbers, and time_on, read as text, keeps its leading zeros.

    pandas_test.py ZARV
"""
import io
import subprocess
import sys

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

for f in failures:
    print(f)
print(f"pandas_test.py: {len(failures)} failures")
sys.exit(1 if failures else 0)
