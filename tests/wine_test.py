#!/usr/bin/env python3
"""zarv.exe as a Windows process, run under wine: exact bytes (every line
ending in CR LF), standard error and exit status for rows of words and
environment; the data formats; batch input; output to a full device and to
a closed handle; and a console in a pseudo-terminal, where the frames must
show as the right glyphs.

    wine_test.py WINE ZARV_EXE EXPECTED_DIR BATCH_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

wine, zarv, expected_dir, batch_dir = sys.argv[1:5]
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
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        code = subprocess.run([*shell_prefix, wine, zarv, *words], env=environment,
                              stdin=stdin, stdout=stdout or out, stderr=err,
                              timeout=120).returncode
        out.seek(0)
        err.seek(0)
        return code, out.read(), err.read()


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

# The classic command, in both character sets.
for charset, env in locales.items():
    rows = [
        (["jj00aa"], {}, crlf(fixture("coordinates-jj00aa", charset)), 0),
        (["AA00AA"], {}, crlf(fixture("coordinates-aa00aa", charset)), 0),
        (["RR99XX", "a", "b", "c"], {}, crlf(fixture("coordinates-rr99xx", charset)), 0),
        ([], {"OWNZARV": "jo40hc"}, crlf(fixture("usage-jo40hc", charset)), 2),
        (["a", "b", "c"], {}, crlf(fixture("usage-unset", charset)), 2),
        (["SA00AA"], {}, error(b"SA00AA"), 1),
        (["-"], {"OWNZARV": "jo40hc"}, error(b"-"), 1),
        ([""], {}, error(b""), 1),
        (["q" * 30000], {}, error(b"Q" * 30000), 1),
        (["-", "JO40HC"], {}, error(b""), 1),
        (["-", "jo40hc"], {"OWNZARV": "JO40HCXX"}, crlf(b"\nLocators are the same.\n"), 1),
        (["XX00AA", "YY00AA"], {}, error(b"XX00AA"), 1),
    ]
    for words, extra, want, status in rows:
        name = f"{charset} {words[:3]!r} {extra}"
        code, out, err = run(words, {**env, **extra})
        check(name, (code, out, err), (status, want, b""))
    for words, extra in ((["io91wm", "jo40hc"], {}), (["-", "JO40HC"], {"OWNZARV": "io91wm"})):
        code, out, err = run(words, {**env, **extra})
        check(f"{charset} table {words}", (code, dated(out), err),
              (0, crlf(fixture("table-io91wm-jo40hc", charset)), b""))
    code, out, err = run(["JJ00AA", "JJ00AB"], env)
    check(f"{charset} table due north", (code, dated(out)),
          (0, crlf(fixture("table-jj00aa-jj00ab", charset))))

# Words are characters, echoed as UTF-8 here. (Their code page 437 form
# is checked in command_test: under a C locale wine itself turns the
# bytes of a word that are not ASCII into others before zarv sees them.)
code, out, err = run(["sa00a\u00e9\u20ac"], {"LANG": "C.UTF-8"})
check("UTF-8 echo", (code, out), (1, error("SA00A\u00e9\u20ac".encode())))
code, out, err = run(["--format=json", "x\u00e9\u20ac"], {"LANG": "C.UTF-8"})
check("UTF-8 echo in JSON", (code, out),
      (1, crlf('{"error":"invalid locator","input":"x\u00e9\u20ac"}\n'.encode())))

# Options, the data formats and the position.
try_help = b"Try 'zarv --help' for more information.\n"
rows = [
    (["--version"], 0, b"zarv 1.1.0\n", b""),
    (["--bogus"], 2, b"", b"zarv: unrecognized option '--bogus'\n" + try_help),
    (["--format=json", "JJ"], 0,
     b'{"locator":"JJ","latitude":5,"longitude":10,"south":0,"north":10,"west":0,"east":20}\n', b""),
    (["--format=csv", "sa00aa"], 1,
     b"locator,latitude,longitude,south,north,west,east,error\nsa00aa,,,,,,,invalid locator\n", b""),
    (["--format=json", "jo40hc", "JO40HC"], 0,
     b'{"a":{"locator":"JO40HC","latitude":50.104166666666664,"longitude":8.625,'
     b'"south":50.083333333333336,"north":50.125,"west":8.583333333333334,'
     b'"east":8.666666666666666},"b":{"locator":"JO40HC","latitude":50.104166666666664,'
     b'"longitude":8.625,"south":50.083333333333336,"north":50.125,'
     b'"west":8.583333333333334,"east":8.666666666666666},"distance_km":0,'
     b'"bearing_ab":null,"bearing_ba":null,"long_path_distance_km":40009,'
     b'"long_path_bearing_ab":null,"long_path_bearing_ba":null}\n', b""),
    (["--format=csv"], 2, b"", fixture("usage-unset", "cp437")[1:]),
    (["--locate", "--precision=10", "--format=json", "51.52N", "0.125W"], 0,
     b'{"latitude":51.52,"longitude":-0.125,"locator":"IO91WM54AT"}\n', b""),
    (["--locate", "--format=csv", "0.0015625", "-0"], 0,
     b"latitude,longitude,locator,error\n0.0015625,0,JJ00AA,\n", b""),
]
for words, status, out_want, err_want in rows:
    code, out, err = run(words, {"LC_ALL": "C"})
    check(f"options {words}", (code, out, err), (status, crlf(out_want), crlf(err_want)))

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

if os.path.exists(wineserver):
    subprocess.run([wineserver, "-k"], stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
if failures:
    print("\n".join(failures))
    sys.exit(1)
