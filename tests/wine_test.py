#!/usr/bin/env python3
"""zarv.exe as a Windows process, run under wine: exact bytes (every line
ending in CR LF), standard error and exit status for rows of words and
environment; the data formats; batch input; output to a full device and to
a closed handle; and a console in a pseudo-terminal, where the frames must
show as the right glyphs.

    wine_test.py WINE ZARV_EXE EXPECTED_DIR BATCH_DIR COMMAND_ROWS
"""
import json
import re
import os
import shutil
import subprocess
import sys
import tempfile
import time

wine, zarv, expected_dir, batch_dir, rows_file = sys.argv[1:6]
failures = []

# One wine server for all the runs, instead of one started for each. Wine
# leaves helpers running that hold what they inherited, so output is
# caught in files, never in pipes, whose end would not come.
wineserver = shutil.which("wineserver") or os.path.join(os.path.dirname(os.path.realpath(wine)),
                                                        "..", "lib", "wine", "wineserver")
if os.path.exists(wineserver):
    subprocess.run([wineserver, "-p60"], stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def crlf(data):
    return data.replace(b"\n", b"\r\n")


def fixture(name, charset):
    with open(os.path.join(expected_dir, f"{name}.{charset}"), "rb") as f:
        return f.read()


def base_environment():
    environment = {k: v for k, v in os.environ.items() if k.startswith("WINE")}
    environment.update({"PATH": os.environ.get("PATH", ""), "HOME": os.environ.get("HOME", "/"),
                        "TZ": "UTC"})
    return environment


def run(words, env=None, stdin=subprocess.DEVNULL, stdout=None, shell_prefix=()):
    environment = base_environment()
    environment.update(env or {})
    for attempt in range(2):
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            code = subprocess.run([*shell_prefix, wine, zarv, *words], env=environment,
                                  stdin=stdin, stdout=stdout or out, stderr=err,
                                  timeout=120).returncode
            out.seek(0)
            err.seek(0)
            result = code, out.read(), err.read()
        # Status 1 with nothing written at all is no answer of zarv.exe's,
        # which names what it refuses: it is wine failing to start it, as
        # it now and then does on a loaded machine. Such a run is made
        # once more, where its input can be given again.
        if result != (1, b"", b"") or stdout is not None or attempt > 0:
            return result
        if stdin is not subprocess.DEVNULL:
            if not hasattr(stdin, "seek"):
                return result
            stdin.seek(0)
        print(f"wine_test.py: {words} ran again: wine gave status 1 and no output")
    return result


def check(name, got, want):
    if got != want:
        failures.append(f"{name}:\n  got  {got[:300]!r}\n  want {want[:300]!r}")


def dated(out):
    """The table with its ten-character date replaced, as in the fixtures."""
    for rule in (b"\xe2\x95\x91 ", b"\xba "):
        at = out.find(rule)
        if at >= 0:
            at += len(rule)
            return out[:at] + b"Sun Sep 06" + out[at + 10:]
    return out


locales = {"cp437": {"LC_ALL": "C"}, "utf8": {"LANG": "C.UTF-8"}}
error = lambda text: crlf(b"\n\aError in locator >" + text + b"<.\n")


def row_bytes(text):
    """A text of the rows as bytes: \\xHH is the one byte HH."""
    return re.sub(rb"\\x([0-9A-Fa-f]{2})", lambda m: bytes([int(m.group(1), 16)]),
                  text.encode())


def row_expected(text, charset):
    if text.startswith("fixture:"):
        return fixture(text[len("fixture:"):], charset)
    if text.startswith("fixture-tail:"):
        return fixture(text[len("fixture-tail:"):], charset)[1:]
    return row_bytes(text)


# The command lines of the rows, in both character sets. Words are
# characters on Windows: rows with a byte that is no UTF-8 are not for it;
# and under a C locale wine itself turns the bytes of a word that are not
# ASCII into others before zarv sees them, so rows with such words are
# run in UTF-8 alone.
with open(rows_file, encoding="utf-8") as f:
    command_rows = json.load(f)["rows"]
for charset, env in locales.items():
    for row in command_rows:
        texts = row["words"] + list(row.get("env", {}).values())
        if any(re.search(r"\\x[0-9A-Fa-f]{2}", t) for t in texts):
            continue
        if charset == "cp437" and not all(t.isascii() for t in texts):
            continue
        code, out, err = run(row["words"], {**env, **row.get("env", {})})
        if row.get("dated"):
            out = dated(out)
        check(f"{charset} {row['name']}", (code, out, err),
              (row["status"], crlf(row_expected(row["out"], charset)),
               crlf(row_expected(row.get("err", ""), charset))))
    code, out, err = run(["q" * 30000], env)
    check(f"{charset} a long word", (code, out), (1, error(b"Q" * 30000)))

# Words are characters, echoed as UTF-8 here. (Their code page 437 form
# is checked in command_test: under a C locale wine itself turns the
# bytes of a word that are not ASCII into others before zarv sees them.)
code, out, err = run(["sa00a\u00e9\u20ac"], {"LANG": "C.UTF-8"})
check("UTF-8 echo", (code, out), (1, error("SA00A\u00e9\u20ac".encode())))
code, out, err = run(["--format=json", "x\u00e9\u20ac"], {"LANG": "C.UTF-8"})
check("UTF-8 echo in JSON", (code, out),
      (1, crlf('{"error":"invalid locator","input":"x\u00e9\u20ac"}\n'.encode())))

# Batch input with CR LF or LF, and its exact answers.
for source, words, answers in (
        ("pairs.txt", ["--batch"], "pairs.csv"),
        ("coordinates.txt", ["--batch", "--format=json"], "coordinates.jsonl"),
        ("positions.txt", ["--batch", "--locate", "--precision=8"], "positions.csv")):
    with open(os.path.join(batch_dir, source), "rb") as f, \
            open(os.path.join(batch_dir, answers), "rb") as a:
        want = crlf(a.read())
        code, out, err = run(words, {"LC_ALL": "C", "OWNZARV": "io91wm"}, stdin=f)
    check(f"batch {source}", (code, out, err), (1, want, b""))

# A log is written back byte for byte, its line ends CR LF or LF as they
# came; the answers to it end in CR LF as every output does.
adif_dir = os.path.join(batch_dir, "..", "adif")
# Standard error, text, ends its lines in CR LF.
for source, words, answers, summary in (
        ("header-crlf.adi", ["--adif"], "header-crlf.out", b"2 DISTANCE added, 1 kept"),
        ("no-header.adi", ["--adif", "--from=IO91WM"], "no-header.out", b"5 DISTANCE added, 0 kept")):
    with open(os.path.join(adif_dir, source), "rb") as f, \
            open(os.path.join(adif_dir, answers), "rb") as a:
        want = a.read()
        code, out, err = run(words, {"LC_ALL": "C"}, stdin=f)
    read = b"3" if source == "header-crlf.adi" else b"5"
    check(f"log {source}", (code, out, err),
          (0, want, b"zarv: records: " + read + b" read, " + summary +
           b", 0 replaced, 0 without a place, 0 refused\r\n"))
# Windows' C library may give a number's last digit otherwise: the
# answers' numbers are compared to a relative 1e-15, their text exactly.
def numbers_apart(got, want):
    number = re.compile(rb"-?[0-9]+(?:\.[0-9]+)?")
    if number.sub(b"#", got) != number.sub(b"#", want):
        return True
    return any(abs(float(g) - float(w)) > 1e-15 * abs(float(w))
               for g, w in zip(number.findall(got), number.findall(want)))


with open(os.path.join(adif_dir, "no-header.adi"), "rb") as f, \
        open(os.path.join(adif_dir, "no-header.csv"), "rb") as a:
    want = crlf(a.read())
    code, out, err = run(["--adif", "--format=csv"], {"LC_ALL": "C"}, stdin=f)
check("log answers", (code, numbers_apart(out, want), err),
      (0, False, b"zarv: records: 5 read, 4 answered, 1 without a place, 0 refused\r\n"))

# The map formats: GeoJSON that parses, its lines ending in CR LF, a
# pair's long path cut at 180 degrees; KML read by Python's XML reader;
# the squares within a distance nearest first, the same in CSV and GeoJSON.
code, out, err = run(["--format=geojson", "IO91WM", "PM95VQ"], {"LC_ALL": "C"})
try:
    features = json.loads(out)["features"]
    kinds = [f["geometry"]["type"] for f in features]
    kinds += [len(f["geometry"]["coordinates"]) for f in features[4:]]
except (ValueError, KeyError, TypeError) as e:
    kinds = [f"not GeoJSON: {e}"]
check("geojson pair", (code, kinds, out.count(b"\n") == out.count(b"\r\n"), err),
      (0, ["Polygon", "Polygon", "Point", "Point", "MultiLineString", "MultiLineString", 1, 2],
       True, b""))
code, out, err = run(["--format=kml", "--within=300", "IO91WM"], {"LC_ALL": "C"})
try:
    import xml.etree.ElementTree as ET
    marks = len(ET.fromstring(out).findall(".//{http://www.opengis.net/kml/2.2}Placemark"))
except ET.ParseError as e:
    marks = f"not KML: {e}"
code_csv, csv_out, _ = run(["--format=csv", "--within=300", "IO91WM"], {"LC_ALL": "C"})
rows = csv_out.decode().splitlines()[1:]
nearest = [float(r.split(",")[1]) for r in rows]
check("kml within", (code, marks, err), (0, len(rows) + 1, b""))
check("within in order", (code_csv, nearest == sorted(nearest) and len(rows) > 10), (0, True))

# Batch input from a pipe that pauses: each answer is written before the
# next line comes.
with tempfile.TemporaryFile() as out:
    process = subprocess.Popen([wine, zarv, "--batch", "--format=json"],
                               env={**base_environment(), "LC_ALL": "C"},
                               stdin=subprocess.PIPE, stdout=out, stderr=subprocess.DEVNULL)
    for n, line in enumerate((b"IO91WM\n", b"JO40HC\n"), start=1):
        process.stdin.write(line)
        process.stdin.flush()
        answered = b""
        for _ in range(120):
            out.seek(0)
            answered = out.read()
            if answered.count(b"\n") >= n:
                break
            time.sleep(0.25)
        if answered.count(b"\n") < n:
            failures.append(f"paused pipe: no answer to line {n} while the input waits: {answered!r}")
            break
    process.stdin.close()
    code = process.wait(timeout=120)
    check("paused pipe status", code, 0)

# Output that cannot be delivered.
for words in (["JJ00AA"], ["IO91WM", "JO40HC"], ["--format=json", "JJ"]):
    with open("/dev/full", "wb") as full:
        code, _, err = run(words, {"LC_ALL": "C"}, stdout=full)
    check(f"full device {words}", (code, err), (3, crlf(b"zarv: write error: No space left on device\n")))
    code, _, err = run(words, {"LC_ALL": "C"}, shell_prefix=("sh", "-c", 'exec "$0" "$@" >&-'))
    check(f"closed handle {words}", (code, err),
          (3, crlf(b"zarv: write error: Bad file descriptor\n")))

# A console: the frames as glyphs on the screen of a pseudo-terminal.
tmux = shutil.which("tmux")
if tmux is None:
    failures.append("tmux is not installed: the console is not checked")
else:
    session = f"zarv-wine-{os.getpid()}"
    script = (f'LANG=C.UTF-8 TZ=UTC "{wine}" "{zarv}" IO91WM JO40HC; '
              'echo "status=$?"; sleep 120')
    subprocess.run([tmux, "new-session", "-d", "-s", session, "-x", "100", "-y", "30",
                    "sh", "-c", script], check=True)
    try:
        screen = ""
        for _ in range(120):
            time.sleep(0.5)
            screen = subprocess.run([tmux, "capture-pane", "-p", "-t", session],
                                    capture_output=True, text=True).stdout
            if "status=" in screen:
                break
        # Every line of the table but the dated one, as it reads.
        want = fixture("table-io91wm-jo40hc", "utf8").decode().splitlines()
        lines = [l.rstrip() for l in screen.splitlines()]
        for line in want[1:2] + want[3:]:
            if line not in lines:
                failures.append(f"console: no line {line!r} on the screen:\n{screen}")
                break
        if "status=0" not in screen:
            failures.append(f"console: status not 0:\n{screen}")
    finally:
        subprocess.run([tmux, "kill-session", "-t", session])

# Ctrl+C on a console while --output is written: the file being written
# is removed, and the file named is not made.
if tmux is not None:
    folder = tempfile.mkdtemp(prefix="zarv-wine-ctrl-c-")
    session = f"zarv-wine-ctrl-c-{os.getpid()}"
    script = f'cd "{folder}"; "{wine}" "{zarv}" --batch --output=t.txt 2>/dev/null; sleep 120'
    subprocess.run([tmux, "new-session", "-d", "-s", session, "-x", "100", "-y", "30",
                    "sh", "-c", script], check=True)
    try:
        def written():
            return [n for n in os.listdir(folder) if ".zarv-" in n]
        for _ in range(120):
            if written():
                break
            time.sleep(0.5)
        if not written():
            failures.append("Ctrl+C: no temporary file while it reads")
        subprocess.run([tmux, "send-keys", "-t", session, "IO91WM JO40HC", "Enter"])
        time.sleep(1)
        subprocess.run([tmux, "send-keys", "-t", session, "C-c"])
        for _ in range(60):
            if not written():
                break
            time.sleep(0.5)
        check("Ctrl+C removes the temporary file", sorted(os.listdir(folder)), [])
    finally:
        subprocess.run([tmux, "kill-session", "-t", session], stderr=subprocess.DEVNULL)
        shutil.rmtree(folder, ignore_errors=True)

if os.path.exists(wineserver):
    subprocess.run([wineserver, "-k"], stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
if failures:
    print("\n".join(failures))
    sys.exit(1)
