#!/usr/bin/env python3
"""Every command line of the zip's README.txt, run under wine by cmd, as a
Windows user would type it, in a folder holding zarv.exe, two logs (log.adi,
contest.adi) and a pairs.txt:

    readme_lines_test.py WINE ZIP_FOLDER

A line that starts with "C:\\> " is typed into cmd; one that starts with
"PS> " into PowerShell, which wine does not have: each is run as the cmd
line that does the same ($env:NAME="VALUE" as set NAME=VALUE, Get-Content
FILE | as type FILE |). Each must end with status 0 and give what it
says: a log gains the DISTANCE of every contact and keeps every other
byte, a file of pairs becomes CSV with a row for each, a locator's answer
names it.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

wine, folder = sys.argv[1:3]
failures = []

with open(os.path.join(folder, "README.txt"), "rb") as f:
    readme = f.read().decode("utf-8")
lines = []  # (shell, line as typed, line as cmd runs it)
for text in readme.splitlines():
    if text.startswith("C:\\> "):
        lines.append(("cmd", text[5:], text[5:]))
    elif text.startswith("PS> "):
        typed = text[4:]
        setting = re.fullmatch(r'\$env:(\w+)="([^"]*)"', typed)
        if setting:
            lines.append(("PowerShell", typed, f"set {setting[1]}={setting[2]}"))
        elif re.fullmatch(r"Get-Content \S+ \| .*", typed):
            lines.append(("PowerShell", typed, "type " + typed[len("Get-Content "):]))
        elif re.fullmatch(r"\.\\zarv\.exe( .*)?", typed):
            lines.append(("PowerShell", typed, typed))
        else:
            failures.append(f"PS> {typed}: no cmd line is known to do the same")

# The recipes a Windows user needs are there.
typed_lines = [typed for _, typed, _ in lines]
for shell, pattern in (
        ("cmd", r"set OWNZARV=\w+"),
        ("PowerShell", r'\$env:OWNZARV="\w+"'),
        ("cmd", r"zarv\.exe [A-Z]{2}\d\d[A-Z]{2}"),
        ("cmd", r"zarv\.exe [A-Z]{2}\d\d[A-Z]{2} [A-Z]{2}\d\d[A-Z]{2}"),
        ("cmd", r"zarv\.exe --adif log\.adi --output=log\.adi"),
        ("PowerShell", r"Get-Content pairs\.txt \| \.\\zarv\.exe --batch"),
        ("cmd", r"zarv\.exe --batch pairs\.txt --output=pairs\.csv")):
    if not any(s == shell and re.fullmatch(r"(\.\\)?" + pattern, typed)
               for s, typed, _ in lines):
        failures.append(f"README.txt has no {shell} line like {pattern}")
if not lines:
    failures.append("README.txt has no command lines")

# One wine server for all the runs. Wine leaves helpers running that hold
# what they inherited, so output is caught in files, never in pipes.
wineserver = shutil.which("wineserver") or os.path.join(os.path.dirname(os.path.realpath(wine)),
                                                        "..", "lib", "wine", "wineserver")
if os.path.exists(wineserver):
    subprocess.run([wineserver, "-p60"], stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

work = tempfile.mkdtemp()
shutil.copy(os.path.join(folder, "zarv.exe"), work)
# A log as a logger exports it, CR LF line ends, no distances yet.
log = (b"Exported by my logger\r\n<ADIF_VER:5>3.1.4 <PROGRAMID:6>logger <EOH>\r\n"
       b"<CALL:5>DL1AB <QSO_DATE:8>20261219 <MY_GRIDSQUARE:6>IO91WM <GRIDSQUARE:6>JO40HC <EOR>\r\n"
       b"<CALL:5>VK2AB <QSO_DATE:8>20261219 <MY_GRIDSQUARE:6>IO91WM <GRIDSQUARE:4>QF56 "
       b"<ANT_PATH:1>L <EOR>\r\n"
       b"<CALL:4>W1AW <QSO_DATE:8>20261220 <MY_GRIDSQUARE:4>IO91 <GRIDSQUARE:6>FN31PR <EOR>\r\n")
# A log whose contacts do not name the station's square.
contest = re.sub(rb"<MY_GRIDSQUARE:\d>\w+ ", b"", log)
logs = {"log.adi": log, "contest.adi": contest}
pairs = b"IO91WM JO40HC\r\nJO40HC PM95VQ\r\n# a comment\r\n\r\nIO91WM,QF56OD\r\n"
pair_lines = 3
for file, data in logs.items():
    with open(os.path.join(work, file), "wb") as f:
        f.write(data)
with open(os.path.join(work, "pairs.txt"), "wb") as f:
    f.write(pairs)


def check_log(name, data, log):
    """Every contact of the log with one DISTANCE, every other byte kept."""
    records = len(re.findall(rb"<EOR>", data, re.I))
    distances = re.findall(rb"<DISTANCE:(\d+)>([0-9.]+)", data, re.I)
    kept = re.sub(rb"<DISTANCE:\d+>[0-9.]+", b"", data, flags=re.I)
    if records != 3 or len(distances) != 3:
        return f"{name}: {len(distances)} distances for {records} contacts: {data[:400]!r}"
    if any(int(n) != len(v) for n, v in distances):
        return f"{name}: a DISTANCE's length is not its value's: {distances}"
    if kept != log:
        return f"{name}: the log's other bytes changed: {data[:400]!r}"
    return None


def check_csv(name, data):
    """A header, then a row for each pair, with no error."""
    if b"\n" in data.replace(b"\r\n", b""):
        return f"{name}: a line ends in LF alone: {data[:200]!r}"
    rows = data.decode().splitlines()
    if not rows or not rows[0].startswith("line,") or len(rows) != 1 + pair_lines:
        return f"{name}: not a header and {pair_lines} rows: {data[:400]!r}"
    if any(not row.endswith(",") for row in rows[1:]):
        return f"{name}: a row ends in an error: {data[:400]!r}"
    return None


def locator_of(latitude, longitude):
    """The six-character locator of a position written as zarv takes it
    (51.52, 51.52N, -0.125 or 0.125W), worked out here."""
    def degrees(text, negative):
        if text[-1:].upper() in ("N", "S", "E", "W"):
            return -float(text[:-1]) if text[-1].upper() == negative else float(text[:-1])
        return float(text)
    lon = degrees(longitude, "W") + 180
    lat = degrees(latitude, "S") + 90
    return (chr(65 + int(lon // 20)) + chr(65 + int(lat // 10)) +
            str(int(lon % 20 // 2)) + str(int(lat % 10)) +
            chr(65 + int(lon % 2 * 12)) + chr(65 + int(lat % 1 * 24)))


environment = {k: v for k, v in os.environ.items() if k.startswith("WINE")}
environment.update({"PATH": os.environ.get("PATH", ""), "HOME": os.environ.get("HOME", "/"),
                    "TZ": "UTC", "LC_ALL": "C"})
for shell, typed, line in lines:
    name = f"{shell}: {typed}" + (f" (run as {line})" if line != typed else "")
    words = line.split()
    # A variable set in a window holds for the lines after it.
    setting = re.fullmatch(r"set (\w+)=(.*)", line)
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        code = subprocess.run([wine, "cmd", "/c", *words], cwd=work, env=environment,
                              stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                              timeout=120).returncode
        out.seek(0)
        err.seek(0)
        out, err = out.read(), err.read()
    if code != 0:
        failures.append(f"{name}: status {code}; {err[:300]!r}")
        continue
    if setting:
        environment[setting[1]] = setting[2]
        continue
    output = next((w[len("--output="):] for w in words if w.startswith("--output=")), None)
    if output is not None:
        if out:
            failures.append(f"{name}: writes to the console with --output: {out[:200]!r}")
        try:
            with open(os.path.join(work, output), "rb") as f:
                answer = f.read()
        except OSError as e:
            failures.append(f"{name}: {output} not written: {e}")
            continue
    else:
        answer = out
    log_run = "--adif" in words or any(w.startswith("--adif=") for w in words)
    if log_run:
        source = next((w for w in words[1:] if w in logs), None)
        problem = (check_log(name, answer, logs[source]) if source
                   else f"{name}: names none of the sample logs {sorted(logs)}")
        # A log run ends with one summary line on standard error.
        summary = err.count(b"\n")
        if problem is None and summary != (0 if "--quiet" in words else 1):
            problem = f"{name}: {summary} lines on standard error: {err[:300]!r}"
    elif "--batch" in words:
        problem = check_csv(name, answer)
    elif "--help" in words:
        problem = None if b"--format" in answer else f"{name}: no options: {answer[:300]!r}"
    else:
        # Each locator the line names, or your own for "-", is in the
        # answer, which is no error.
        named = [w for w in words[1:] if not w.startswith("--")]
        wanted = [environment.get("OWNZARV", "-") if w == "-" else w for w in named
                  if re.fullmatch(r"[A-Za-z]{2}(\d\d[A-Za-z]{2})*|-", w)]
        if "--locate" in words:
            wanted = [locator_of(*named[-2:])]
        text = answer.decode("utf-8", "replace")
        if not answer or "Error" in text or any(w.upper() not in text for w in wanted):
            problem = f"{name}: not an answer naming {wanted}: {answer[:300]!r}"
        else:
            problem = None
    if problem is None and not log_run and err:
        problem = f"{name}: standard error {err[:300]!r}"
    if problem:
        failures.append(problem)

if os.path.exists(wineserver):
    subprocess.run([wineserver, "-k"], stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
shutil.rmtree(work, ignore_errors=True)
print(f"{len(lines)} command lines of README.txt run")
if failures:
    print("\n".join(failures))
    sys.exit(1)
