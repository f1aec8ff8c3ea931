"""CSV input of the shapes that writers other than today's spreadsheets
give, shared by the tests that set zarv beside LibreOffice and pandas:
lines ended by a CR alone (old Mac Excel's CSV (Macintosh)), blank lines
before a header of semicolons or tabs, and R's write.csv, which quotes
every field, with a row of "". No cell holds a line break, so each line
is one row of a sheet; every file has a column Loc of locators or nothing.
"""
import csv
import io
import subprocess

# (what, separator, bytes)
SHAPES = [
    ("lines ended by CR alone, a blank one among them", ",",
     b"Call,Loc,Name\rG4XYZ,IO91WM,Smith\rDL1AB,JO40HC,Jurgen\r\rF5ABC,JN18DU,Emile"),
    ("a blank line before a header of semicolons", ";",
     b"\nCall;Loc;Name\nG4XYZ;IO91WM;Smith\nDL1AB;JO40HC;Jurgen\n"),
    ("blank CR LF lines before a header of tabs", "\t",
     b"\r\n\r\nCall\tLoc\r\nG4XYZ\tIO91WM\r\n\r\n"),
    ("R's write.csv with a row of \"\" and a blank line", ",",
     b'"Call","Loc","Name"\n"G4XYZ","IO91WM","Smith"\n""\n\n"DL1AB","JO40HC",""\n'),
    ("a row of \"\" after a blank line, semicolons, CR alone", ";",
     b'\rCall;Loc\r\r""\rG4XYZ;IO91WM\r'),
]


def zarv_rows(zarv, data, width):
    """zarv --batch --columns=Loc on `data`: its status, standard error,
    the input's header as its answer names it, and each row's line, its
    first `width` fields, its locator and its error."""
    result = subprocess.run([zarv, "--batch", "--columns=Loc"], input=data,
                            capture_output=True, env={"LC_ALL": "C"})
    table = list(csv.reader(io.StringIO(result.stdout.decode("latin-1"), newline=""),
                            strict=True))
    header = table[0][1:1 + width] if table else []
    rows = []
    for row in table[1:]:
        answer = dict(zip(table[0], row))
        rows.append((int(row[0]), row[1:1 + width], answer.get("locator"), answer.get("error")))
    return result.returncode, result.stderr, header, rows


def answers_wrong(rows, loc_column):
    """The rows whose answer is not that of their Loc field: a locator's
    where it holds one, an error where it is empty or missing."""
    wrong = []
    for line, fields, locator, error in rows:
        loc = fields[loc_column] if loc_column < len(fields) else ""
        if (error == "" and locator == loc.upper()) if loc else (error not in ("", None)):
            continue
        wrong.append((line, fields, locator, error))
    return wrong
