#!/usr/bin/env python3
"""Files by name and --output, with zarv as a process (or zarv.exe under
wine): a file named gives the bytes standard input gives; several number
their lines and records on; a file that cannot be read is named, with
status 3; --output writes the same bytes as standard output, replaces its
file whole and keeps its permissions, and leaves it as it was on every
failure: a full disk, a folder that cannot be written, a run killed while
writing.

    files_test.py [--wine WINE] ZARV BATCH_DIR ADIF_DIR
"""
import os
import random
import re
import resource
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time

args = sys.argv[1:]
wine = None
if args[0] == "--wine":
    wine, args = args[1], args[2:]
zarv, batch_dir, adif_dir = (os.path.abspath(a) for a in args)
prefix = [wine, zarv] if wine else [zarv]
failures = []


def check(name, ok, detail=""):
    if not ok:
        failures.append(f"{name}: {detail}")


def environment():
    env = {"PATH": os.environ.get("PATH", ""), "HOME": os.environ.get("HOME", "/"),
           "LANG": "C.UTF-8", "TZ": "UTC", "OWNZARV": "JO40HC"}
    env.update({k: v for k, v in os.environ.items() if k.startswith("WINE")})
    return env


def run(words, cwd, stdin=None, limit=None):
    """(status, stdout, stderr) of zarv run in `cwd`, `stdin` a file's
    name or None (nothing). Output is caught in files, as wine leaves
    helpers running that would hold a pipe open."""
    def limited():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    if limit is not None:
        # Pipes, which the limit does not hold for.
        done = subprocess.run(prefix + words, cwd=cwd, stdin=subprocess.DEVNULL,
                              capture_output=True, env=environment(), preexec_fn=limited,
                              timeout=120)
        return done.returncode, done.stdout, done.stderr
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        source = open(os.path.join(cwd, stdin), "rb") if stdin else subprocess.DEVNULL
        try:
            status = subprocess.run(prefix + words, cwd=cwd, stdin=source, stdout=out,
                                    stderr=err, env=environment(), timeout=120).returncode
        finally:
            if stdin:
                source.close()
        out.seek(0)
        err.seek(0)
        return status, out.read(), err.read()


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


work = tempfile.mkdtemp(prefix="zarv-files-")
try:
    for name in ("pairs.txt", "coordinates.txt", "positions.txt"):
        shutil.copy(os.path.join(batch_dir, name), work)
    for name in sorted(os.listdir(adif_dir)):
        if name.endswith(".adi"):
            shutil.copy(os.path.join(adif_dir, name), work)
    logs = sorted(n for n in os.listdir(work) if n.endswith(".adi"))

    # Every mode that reads files: the file named, "-" and standard input
    # give the same bytes, status and messages.
    runs = [(["--batch"], "pairs.txt"), (["--batch", "--format=json"], "coordinates.txt"),
            (["--batch", "--locate"], "positions.txt"), (["--batch", "--from=-"], "coordinates.txt")]
    runs += [(["--adif"], log) for log in logs]
    runs += [(["--adif", "--format=csv"], log) for log in logs]
    runs += [(["--adif=replace", "--format=json"], logs[0])]
    for options, name in runs:
        piped = run(options, work, stdin=name)
        named = run(options + [name], work)
        dash = run(options + ["-"], work, stdin=name)
        check(f"{options} {name} named", named[0] == piped[0] and named[1] == piped[1],
              f"status {named[0]} against {piped[0]}")
        check(f"{options} {name} as -", dash == piped, f"status {dash[0]} against {piped[0]}")
        # A message names the file, where one is named.
        # A message names the file, where one is named; the line that
        # sums up the run is of no one file.
        if piped[2]:
            named_so = b"".join(
                line if line.startswith(b"zarv: records: ")
                else line.replace(b"zarv: ", f"zarv: {name}: ".encode(), 1)
                for line in piped[2].splitlines(keepends=True))
            check(f"{options} {name} names the file", named[2] == named_so, named[2][:200])

    # Several files: a batch numbers its lines on, as one file that is
    # both; a last line without its line end ends with its file.
    write(os.path.join(work, "a.txt"), b"IO91WM JO40HC\nKN34 JO40HC\n")
    write(os.path.join(work, "b.txt"), b"JO40HC IO91WM")
    write(os.path.join(work, "ab.txt"), b"IO91WM JO40HC\nKN34 JO40HC\nJO40HC IO91WM\nIO91WM KN34\n")
    both = run(["--batch", "a.txt", "b.txt", "a.txt"], work)
    write(os.path.join(work, "aba.txt"), read(os.path.join(work, "a.txt")) +
          read(os.path.join(work, "b.txt")) + b"\n" + read(os.path.join(work, "a.txt")))
    whole = run(["--batch"], work, stdin="aba.txt")
    check("batch of three files", both == whole, both[1][-200:])

    # Logs: records and lines are numbered on; a message names the file
    # and the line within it.
    bad = b"<CALL:2>G1<GRIDSQUARE:4>ZZ99<MY_GRIDSQUARE:6>IO91WM<EOR>\n"
    write(os.path.join(work, "one.adi"), b"<EOH>\n" + bad)
    write(os.path.join(work, "two.adi"), b"<EOH>\n\n" + bad)
    two = run(["--adif", "one.adi", "two.adi"], work)
    check("logs' records run on", two[2].count(b"zarv: one.adi: record 1 (line 2): ") == 1 and
          two[2].count(b"zarv: two.adi: record 2 (line 3): ") == 1, two[2])
    check("logs' status", two[0] == 1, two[0])
    check("one summary for the run", two[2].count(b"zarv: records: 2 read, ") == 1 and
          two[2].rstrip(b"\r\n").endswith(b" 2 refused"), two[2])
    # Each file is judged on its own: one that is no log is named, the
    # others are read.
    write(os.path.join(work, "wide.adi"), "<EOH>\n".encode("utf-16"))
    mixed = run(["--adif", "one.adi", "wide.adi", "two.adi"], work)
    check("a UTF-16 file among logs", mixed[0] == 1 and
          b"zarv: wide.adi: UTF-16 text is not read" in mixed[2] and
          b"zarv: two.adi: record 2 (line 3): " in mixed[2] and
          mixed[1] == read(os.path.join(work, "one.adi")) + read(os.path.join(work, "wide.adi")) +
          read(os.path.join(work, "two.adi")), mixed)
    check("logs written back whole", two[1] == read(os.path.join(work, "one.adi")) +
          read(os.path.join(work, "two.adi")), two[1])
    numbered = run(["--adif", "--format=csv", "one.adi", "two.adi"], work)
    rows = numbered[1].decode().splitlines()
    check("logs' csv numbers on", [r.split(",")[:2] for r in rows[1:]] == [["1", "2"], ["2", "5"]],
          rows)

    # A file of a UTF-8 byte-order mark alone, as Notepad saves an empty
    # one, is an empty file to every reader: it has no line, so the next
    # file's lines and records are numbered as if it were not there. Only
    # a log written back keeps its bytes.
    write(os.path.join(work, "empty.txt"), b"")
    write(os.path.join(work, "mark.txt"), b"\xef\xbb\xbf")
    write(os.path.join(work, "calls.csv"), b"Call,Grid\r\nG1ABC,JO40\r\nG2ABC,io91wm\r\n")
    write(os.path.join(work, "small.edi"),
          b"[REG1TEST;1]\r\nPCall=OK1TST\r\nPWWLo=JO60LJ\r\nPBand=144 MHz\r\n"
          b"[QSORecords;2]\r\n260905;1401;OK1AA;1;59;001;59;001;;JO70AA;;;;;\r\n"
          b"260905;1402;OK1AB;1;59;002;59;002;;JO50AA;;;;;\r\n[END;]\r\n")
    for options, then, written_back in [
            (["--batch"], "b.txt", False), (["--batch", "--format=json"], "a.txt", False),
            (["--batch", "--columns=Grid"], "calls.csv", False),
            (["--adif"], "one.adi", True), (["--adif", "--format=csv"], "two.adi", False),
            (["--edi"], "small.edi", True), (["--edi=check"], "small.edi", False),
            (["--edi", "--format=csv"], "small.edi", False)]:
        empty = run(options + ["empty.txt", then], work)
        marked = run(options + ["mark.txt", then], work)
        check(f"{options} a mark alone, then {then}", marked[0] == empty[0] and
              marked[1] == (b"\xef\xbb\xbf" if written_back else b"") + empty[1] and
              marked[2] == empty[2].replace(b"empty.txt", b"mark.txt"),
              f"{marked} against {empty}")
    numbered = run(["--batch", "mark.txt", "b.txt", "mark.txt", "a.txt"], work)
    check("a mark alone numbers no line", [r.split(b",")[0] for r in numbered[1].splitlines()] ==
          [b"line", b"1", b"2", b"3"], numbered)
    logged = run(["--adif", "mark.txt", "one.adi"], work)
    check("a mark alone before a log", b"zarv: one.adi: record 1 (line 2): " in logged[2] and
          b"zarv: mark.txt: no record found" in logged[2], logged)

    # UTF-16 and UTF-32, with a byte-order mark or without one, are named
    # with the iconv command that converts them; that command, run on the
    # file, gives what zarv then reads as it reads the file in UTF-8.
    hint = re.compile(rb"^zarv: [^:]*: (UTF-\d\d) text is not read; convert it to UTF-8 "
                      rb"first, e\.g\. (iconv -f (UTF-\d\d(?:LE|BE)?) -t UTF-8)$")
    for options, name in [(["--batch"], "ab.txt"), (["--adif"], "one.adi"),
                          (["--adif", "--format=csv"], "two.adi")]:
        text = read(os.path.join(work, name)).decode("ascii")
        utf8 = run(options + [name], work)
        for codec, mark, named in [("utf-16-le", b"\xff\xfe", "UTF-16"),
                                   ("utf-16-be", b"\xfe\xff", "UTF-16"),
                                   ("utf-16-le", b"", "UTF-16LE"), ("utf-16-be", b"", "UTF-16BE"),
                                   ("utf-32-le", b"\xff\xfe\x00\x00", "UTF-32"),
                                   ("utf-32-be", b"\x00\x00\xfe\xff", "UTF-32"),
                                   ("utf-32-le", b"", "UTF-32LE"), ("utf-32-be", b"", "UTF-32BE")]:
            wide = f"wide-{codec}{'-marked' if mark else ''}.txt"
            write(os.path.join(work, wide), mark + text.encode(codec))
            refused = run(options + [wide], work)
            said = hint.match(refused[2].splitlines()[0]) if refused[2] else None
            check(f"{options} {wide} named", refused[0] == 1 and said is not None and
                  said.group(1).decode() == named[:6] and said.group(3).decode() == named,
                  refused[2])
            if said is None:
                continue
            converted = subprocess.run(said.group(2).decode().split(), capture_output=True,
                                       stdin=open(os.path.join(work, wide), "rb"))
            check(f"{options} {wide} converted", converted.returncode == 0, converted.stderr)
            write(os.path.join(work, "converted.txt"), converted.stdout)
            again = run(options + ["converted.txt"], work)
            check(f"{options} {wide} read once converted", again[0] == utf8[0] and
                  again[1] == utf8[1] and again[2] == utf8[2].replace(name.encode(), b"converted.txt"),
                  f"{again} against {utf8}")

    # Files that cannot be read: named, status 3, the others still read.
    missing = run(["--batch", "a.txt", "no-such.txt", "b.txt"], work)
    check("a missing file", missing[0] == 3 and
          missing[2].startswith(b"zarv: no-such.txt: ") and
          missing[1] == run(["--batch", "a.txt", "b.txt"], work)[1], missing)
    os.mkdir(os.path.join(work, "folder"))
    folder = run(["--adif", "folder"], work)
    check("a folder", folder[0] == 3 and folder[2].startswith(b"zarv: folder: "), folder)
    if not wine and os.geteuid() != 0:
        write(os.path.join(work, "secret.adi"), b"<EOH>\n")
        os.chmod(os.path.join(work, "secret.adi"), 0)
        secret = run(["--adif", "secret.adi"], work)
        check("an unreadable file", secret[0] == 3 and
              secret[2] == b"zarv: secret.adi: Permission denied\n", secret)

    # A file that opens but cannot be read, named after a good one (the
    # kernel refuses to read /proc/self/mem from its start): every answer made before it is
    # written, its line ends included, then the failure is named and the
    # status is 3. Lines still waiting for the kind of the run are
    # answered, and a log's run is summed up as one without the failing
    # input would be.
    if not wine:
        write(os.path.join(work, "miscounted.txt"), b"IO91WM JO40HC KN34 AA00 BB11 CC22\n")
        write(os.path.join(work, "small.adi"),
              b"<EOH>\n<CALL:2>G1<GRIDSQUARE:4>JO40<MY_GRIDSQUARE:6>IO91WM<EOR>\n" + bad)
        for options, name in [(["--batch"], "a.txt"), (["--batch", "--format=json"], "b.txt"),
                              (["--batch"], "miscounted.txt"),
                              (["--batch", "--columns=Grid"], "calls.csv"),
                              (["--adif"], "small.adi"), (["--adif", "--format=csv"], "small.adi"),
                              (["--adif"], logs[0]), (["--edi"], "small.edi"),
                              (["--edi=check"], "small.edi"), (["--edi", "--format=csv"], "small.edi")]:
            alone = run(options + [name], work)
            stopped = run(options + [name, "/proc/self/mem"], work)
            said = stopped[2].splitlines()
            check(f"{options} {name} then a read error", stopped[0] == 3 and (alone[1] or alone[2]) and
                  stopped[1] == alone[1] and stopped[2].startswith(alone[2]) and
                  said[-1].startswith(b"zarv: /proc/self/mem: read error: "),
                  f"{stopped} against {alone}")
            if options[0] == "--adif":
                check(f"{options} {name} summed up before a read error",
                      alone[2].count(b"zarv: records: ") == 1, alone[2])

    # --output: the same bytes as standard output, in every mode.
    for options in (["IO91WM"], ["IO91WM", "JO40HC"], ["--long-path", "IO91WM", "JO40HC"],
                    ["--format=json", "IO91WM", "JO40HC"], ["--sun", "--date=2026-12-25", "IO91WM"],
                    ["--within=100", "JO40HC"], ["--batch", "pairs.txt"], ["--adif", logs[0]]):
        shown = run(options, work)
        written = run(options + ["--output=out.txt"], work)
        got = read(os.path.join(work, "out.txt"))
        # The table's date is the day's; both runs are of the same second
        # or near it, so only a run across midnight could tell them apart.
        check(f"{options} --output", written[0] == shown[0] and written[1] == b"" and
              got == shown[1], f"{written} {got[:100]} {shown[1][:100]}")
        described = subprocess.run(["file", "-b", os.path.join(work, "out.txt")],
                                   capture_output=True, text=True).stdout
        check(f"{options} --output is no UTF-16", "UTF-16" not in described and
              "BOM" not in described, described)

    # In place: the log replaced whole, its permissions kept.
    log = os.path.join(work, "inplace.adi")
    shutil.copy(os.path.join(work, logs[0]), log)
    os.chmod(log, 0o640)
    want = run(["--adif=replace"], work, stdin="inplace.adi")
    done = run(["--adif=replace", "inplace.adi", "--output", "inplace.adi"], work)
    check("in place", done[0] == want[0] and read(log) == want[1], done)
    if not wine:
        check("in place keeps the mode", stat.S_IMODE(os.stat(log).st_mode) == 0o640,
              oct(os.stat(log).st_mode))
    check("no file left beside it", sorted(n for n in os.listdir(work) if "zarv-" in n) == [],
          os.listdir(work))

    # Failures leave the target byte for byte as it was, and say so.
    before = read(log)
    if not wine:
        # A full disk, as a limit on the size of a file written.
        full = run(["--adif=replace", "inplace.adi", "--output=inplace.adi"], work, limit=16)
        check("a full disk", full[0] == 3 and read(log) == before and
              full[2].endswith(b"zarv: inplace.adi is left as it was\n"), full)
        check("nothing left after a full disk",
              [n for n in os.listdir(work) if "zarv-" in n] == [], os.listdir(work))
    # A folder that cannot be written (as root, one no one can write).
    if wine:
        unwritable = None
    elif os.geteuid() != 0:
        unwritable = os.path.join(work, "locked")
        os.mkdir(unwritable)
        shutil.copy(log, unwritable)
        os.chmod(unwritable, 0o555)
    else:
        unwritable = "/proc"
    if unwritable:
        target = os.path.join(unwritable, "inplace.adi")
        had = read(target) if os.path.exists(target) else None
        locked = run(["--adif", "inplace.adi", f"--output={target}"], work)
        check("a folder that cannot be written", locked[0] == 3 and
              locked[2].startswith(f"zarv: cannot write {target}: ".encode()) and
              (read(target) if had is not None else None) == had, locked)
    # A run killed while writing: the log comes through a pipe that stops
    # half way.
    if not wine:
        fifo = os.path.join(work, "slow.adi")
        os.mkfifo(fifo)
        process = subprocess.Popen(prefix + ["--adif", "slow.adi", "--output=inplace.adi"],
                                   cwd=work, env=environment(), stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        with open(fifo, "wb") as pipe:
            pipe.write(before[: len(before) // 2] + b"x" * 200000)
            pipe.flush()
            time.sleep(0.5)
            process.kill()
            process.wait()
        check("a run killed while writing", read(log) == before, "the log changed")
        # SIGKILL alone may leave the temporary file behind.
        for name in os.listdir(work):
            if ".zarv-" in name:
                os.unlink(os.path.join(work, name))

        # Other signals that end a run, at any moment: while it waits for
        # input or while it writes, the temporary file is removed and the
        # run dies by the signal; the target is as it was.
        rng = random.Random(20270105)
        write(os.path.join(work, "target.txt"), b"as it was\n")
        for n in range(36):
            sig = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGUSR1, signal.SIGABRT,
                   signal.SIGRTMIN)[n % 6]
            if n % 2 == 0:
                words = ["--within=20100", "--precision=6", "--format=csv", "JO40HC"]
                source = subprocess.DEVNULL
            else:
                words = ["--batch", "-"]
                source = subprocess.PIPE
            process = subprocess.Popen(prefix + words + ["--output=target.txt"], cwd=work,
                                       env=environment(), stdin=source,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if source == subprocess.PIPE:
                process.stdin.write(b"IO91WM JO40HC\n" * 20000)
                process.stdin.flush()
            time.sleep(rng.uniform(0.0, 0.3))
            process.send_signal(sig)
            status = process.wait(timeout=60)
            if source == subprocess.PIPE:
                process.stdin.close()
            check(f"signal {sig.name} after a pause, run {n}",
                  status == -sig and read(os.path.join(work, "target.txt")) == b"as it was\n" and
                  [f for f in os.listdir(work) if ".zarv-" in f] == [],
                  f"status {status}, {[f for f in os.listdir(work) if '.zarv-' in f]}")
        # A signal the run was started to ignore (nohup) stays ignored.
        process = subprocess.Popen(prefix + ["--batch", "--output=target.txt"], cwd=work,
                                   env=environment(), stdin=subprocess.PIPE,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   preexec_fn=lambda: signal.signal(signal.SIGHUP,
                                                                    signal.SIG_IGN))
        process.stdin.write(b"IO91WM JO40HC\n")
        process.stdin.flush()
        time.sleep(0.2)
        process.send_signal(signal.SIGHUP)
        process.stdin.close()
        write(os.path.join(work, "one-pair.txt"), b"IO91WM JO40HC\n")
        check("a signal ignored", process.wait(timeout=60) == 0 and
              read(os.path.join(work, "target.txt")) ==
              run(["--batch"], work, stdin="one-pair.txt")[1],
              read(os.path.join(work, "target.txt")))

        # Past the size a file may grow to, with SIGXFSZ as it comes:
        # a write error, status 3, no temporary file.
        def small():
            resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096))
        grown = subprocess.run(prefix + ["--within=2000", "JO40HC", "--output=target.txt"],
                               cwd=work, env=environment(), preexec_fn=small,
                               capture_output=True)
        check("a file-size limit", grown.returncode == 3 and
              b"write error: File too large" in grown.stderr and
              [f for f in os.listdir(work) if ".zarv-" in f] == [], grown)

    # A name that is no plain file is written straight.
    if not wine:
        null = run(["--output=/dev/null", "IO91WM"], work)
        check("--output to a device", null == (0, b"", b""), null)

    # --output may name an input only where the run writes it back: any
    # other run is refused (status 2) before it reads or writes, whatever
    # name or link reaches the file, and the file stays as it was.
    write(os.path.join(work, "c.edi"),
          b"[REG1TEST;1]\r\nTName=Test\r\nPCall=DL1AB\r\nPWWLo=JO40HC\r\nPBand=144 MHz\r\n"
          b"[QSORecords;1]\r\n260101;1200;G4XYZ;1;59;001;59;001;;IO91WM;;;;;\r\n")
    shutil.copy(os.path.join(work, logs[0]), os.path.join(work, "own.adi"))
    if not wine:
        os.symlink("own.adi", os.path.join(work, "own-link.adi"))
    refused = [(["--edi=check", "c.edi", "--output=c.edi"], None, "c.edi", b"the check's findings"),
               (["--edi", "--score", "c.edi", "--output=c.edi"], None, "c.edi", b"the score"),
               (["--edi", "--format=csv", "c.edi", "--output=c.edi"], None, "c.edi", b"in csv"),
               (["--adif", "--score", "own.adi", "--output=own.adi"], None, "own.adi", b"the score"),
               (["--adif", "--format=json", "a.txt", "own.adi", "--output=own.adi"], None,
                "own.adi", b"in json"),
               (["--batch", "b.txt", "--output", "b.txt"], None, "b.txt", b"in csv")]
    if not wine:
        # Standard input too; wine cannot tell which file its standard
        # handles are (it gives no file index for them).
        refused += [(["--adif", "--format=csv", "--output=own.adi"], "own.adi", "own.adi",
                     b"standard input"),
                    (["--batch", "--format=kml", "-", "--output=b.txt"], "b.txt", "b.txt",
                     b"in kml"),(["--adif", "--score", "own-link.adi", "--output=own.adi"], None, "own.adi",
                     b"the score"),
                    (["--adif", "--score", "own.adi", "--output=own-link.adi"], None, "own.adi",
                     b"the score")]
    for options, stdin, target, says in refused:
        had = read(os.path.join(work, target))
        done = run(options, work, stdin=stdin)
        check(f"{options} refused", done[0] == 2 and done[1] == b"" and
              b"--output names " in done[2] and says in done[2] and
              read(os.path.join(work, target)) == had, done)
    check("no file left by a refusal", [n for n in os.listdir(work) if "zarv-" in n] == [],
          os.listdir(work))
    # Written back, a log may take its own place, from a file named, a
    # link or standard input.
    for options, stdin in ((["--edi", "c.edi", "--output=c.edi"], None),
                           (["--adif=replace", "--output=own.adi"], "own.adi")):
        target = os.path.join(work, options[-1].split("=")[1])
        want = run(options[:-1], work, stdin=stdin)
        done = run(options, work, stdin=stdin)
        check(f"{options} in place", done[0] == want[0] and read(target) == want[1], done)

    if not wine:
        # A descriptor named is written where it stands: appending to a
        # file opened to append, after what a shell group wrote before.
        write(os.path.join(work, "app.csv"), b"earlier\n")
        alone = run(["--format=csv", "IO91WM"], work)[1]
        shell = ["sh", "-c", 'z="$1"; shift; "$z" "$@"', "sh", zarv]
        with open(os.path.join(work, "app.csv"), "ab") as out:
            appended = subprocess.run(shell + ["--format=csv", "IO91WM", "--output=/dev/stdout"],
                                      cwd=work, env=environment(), stdout=out)
        check("/dev/stdout appends", appended.returncode == 0 and
              read(os.path.join(work, "app.csv")) == b"earlier\n" + alone,
              read(os.path.join(work, "app.csv")))
        grouped = subprocess.run(["sh", "-c", '{ echo a; "$1" --format=csv IO91WM '
                                  '--output=/dev/fd/1; echo b; } >group.txt', "sh", zarv],
                                 cwd=work, env=environment())
        check("/dev/fd/1 in a shell group", grouped.returncode == 0 and
              read(os.path.join(work, "group.txt")) == b"a\n" + alone + b"b\n",
              read(os.path.join(work, "group.txt")))
        with open(os.path.join(work, "err.txt"), "wb") as err:
            to_err = subprocess.run(prefix + ["IO91WM", "--output=/dev/stderr"], cwd=work,
                                    env=environment(), stderr=err, stdout=subprocess.DEVNULL)
        check("/dev/stderr", to_err.returncode == 0 and
              read(os.path.join(work, "err.txt")) == run(["IO91WM"], work)[1], to_err)
        # Closed, a descriptor named cannot be written. (As root, a run
        # that got /dev/stdout wrong would replace the link itself: that
        # name is tried only by one who cannot.)
        for name in ("/dev/fd/1",) + (("/dev/stdout",) if os.geteuid() != 0 else ()):
            closed = subprocess.run(["sh", "-c", f'"$1" IO91WM --output={name} >&-', "sh", zarv],
                                    cwd=work, env=environment(), capture_output=True)
            check(f"{name} closed", closed.returncode == 3 and
                  closed.stderr.startswith(f"zarv: cannot write {name}: ".encode()), closed)
        # ... and one that is also an input is refused, as it would be
        # written while it is read.
        had = read(os.path.join(work, "app.csv"))
        with open(os.path.join(work, "app.csv"), "ab") as out:
            into = subprocess.run(prefix + ["--batch", "app.csv", "--output=/dev/stdout"],
                                  cwd=work, env=environment(), stdout=out, stderr=subprocess.PIPE)
        check("/dev/stdout that is an input", into.returncode == 2 and
              read(os.path.join(work, "app.csv")) == had, into)

        # A link that leads to no file yet: the file it names is made, and
        # the link stays; a loop of links is refused.
        os.symlink("made/later.txt", os.path.join(work, "dangling"))
        os.mkdir(os.path.join(work, "made"))
        done = run(["IO91WM", "--output=dangling"], work)
        check("a dangling link", done[0] == 0 and os.path.islink(os.path.join(work, "dangling")) and
              read(os.path.join(work, "made", "later.txt")) == run(["IO91WM"], work)[1], done)
        os.symlink("loop-b", os.path.join(work, "loop-a"))
        os.symlink("loop-a", os.path.join(work, "loop-b"))
        done = run(["IO91WM", "--output=loop-a"], work)
        check("a loop of links", done[0] == 3 and os.path.islink(os.path.join(work, "loop-a")) and
              b"cannot write loop-a" in done[2], done)

        # The access control list and extended attributes kept, the mode
        # bits exactly.
        acl = os.path.join(work, "acl.txt")
        write(acl, b"x\n")
        os.chmod(acl, 0o640)
        setfacl = subprocess.run(["setfacl", "-m", "u:nobody:rw", acl], capture_output=True) \
            if shutil.which("setfacl") else None
        if setfacl is not None and setfacl.returncode != 0 and \
                b"not supported" in setfacl.stderr:
            # A file system without access lists (or extended attributes)
            # has nothing of the kind to keep.
            print("the work folder's file system has no access lists: not checked")
        elif setfacl is not None and setfacl.returncode == 0:
            os.setxattr(acl, "user.zarv.note", b"kept")
            listed = subprocess.run(["getfacl", "-c", acl], capture_output=True).stdout
            mode = os.stat(acl).st_mode
            done = run(["IO91WM", "--output=acl.txt"], work)
            check("an ACL kept", done[0] == 0 and
                  subprocess.run(["getfacl", "-c", acl], capture_output=True).stdout == listed and
                  os.stat(acl).st_mode == mode and
                  os.getxattr(acl, "user.zarv.note") == b"kept" and
                  read(acl) == run(["IO91WM"], work)[1],
                  subprocess.run(["getfacl", "-c", acl], capture_output=True).stdout)
        else:
            failures.append("setfacl (Debian's acl) is needed to test that an ACL is kept")

    if not wine:
        # However a descriptor is spelt, it is written where it stands.
        write(os.path.join(work, "spelt.csv"), b"earlier\n")
        os.symlink("/dev/stdout", os.path.join(work, "to-stdout"))
        spellings = ["//dev/stdout", "/dev/./stdout", "/dev/fd/../fd/1", "to-stdout"]
        if os.path.exists("/proc/thread-self"):
            spellings.append("/proc/thread-self/fd/1")
        for name in spellings:
            with open(os.path.join(work, "spelt.csv"), "ab") as out:
                subprocess.run(prefix + ["--format=csv", "IO91WM", f"--output={name}"], cwd=work,
                               env=environment(), stdout=out)
        check("descriptors however spelt append", read(os.path.join(work, "spelt.csv")) ==
              b"earlier\n" + alone * len(spellings), read(os.path.join(work, "spelt.csv")))

        # More links than a path may hold reach no file, not even an
        # input past them.
        write(os.path.join(work, "deep.txt"), b"IO91WM JO40HC\n")
        last = "deep.txt"
        for n in range(41):
            os.symlink(last, os.path.join(work, f"deep{n}"))
            last = f"deep{n}"
        done = run(["--batch", "deep.txt", f"--output={last}"], work)
        check("41 links", done[0] == 3 and read(os.path.join(work, "deep.txt")) ==
              b"IO91WM JO40HC\n", done)

        # A run started without standard input or standard error never
        # reads or writes its own file through them.
        shutil.copy(os.path.join(work, logs[0]), os.path.join(work, "streams.adi"))
        had = read(os.path.join(work, "streams.adi"))
        want = run(["--adif=replace", "streams.adi"], work)[1]
        # Without standard input, the log it would read cannot be read.
        closed_in = subprocess.run(["sh", "-c", '"$1" --adif=replace --output=streams.adi <&-',
                                    "sh", zarv], cwd=work, env=environment(), capture_output=True)
        check("a run without standard input", closed_in.returncode == 3 and
              read(os.path.join(work, "streams.adi")) == had, closed_in)
        # Without standard error, its summary goes nowhere, not into the log.
        closed_err = subprocess.run(["sh", "-c", '"$1" --adif=replace streams.adi '
                                     '--output=streams.adi 2>&-', "sh", zarv],
                                    cwd=work, env=environment(), capture_output=True)
        check("a run without standard error", closed_err.returncode == 0 and
              read(os.path.join(work, "streams.adi")) == want, closed_err)

        # A new file in a folder with a default access list has the mode
        # a shell's > gives it there.
        if shutil.which("setfacl"):
            folder = os.path.join(work, "default-acl")
            os.mkdir(folder)
            if subprocess.run(["setfacl", "-d", "-m", "u::rw,g::rw,o::-,m::rw", folder],
                              capture_output=True).returncode == 0:
                subprocess.run(["sh", "-c", "umask 022; echo > default-acl/by-shell; "
                                '"$1" IO91WM --output=default-acl/by-zarv', "sh", zarv],
                               cwd=work, env=environment())
                modes = [stat.S_IMODE(os.stat(os.path.join(folder, n)).st_mode)
                         for n in ("by-shell", "by-zarv")]
                check("a default access list", modes[0] == modes[1], [oct(m) for m in modes])

        # A plain file under /dev (tmpfs's /dev/shm) is replaced as any
        # other: kept on a refusal and on a failure, made where it is not.
        if os.path.isdir("/dev/shm") and os.access("/dev/shm", os.W_OK):
            shm = f"/dev/shm/zarv-files-{os.getpid()}"
            try:
                write(shm, b"precious\n")
                refused = run(["a", "b", "c", "d", "e", "f", f"--output={shm}"], work)
                failed = run(["--batch", "no-such.txt", f"--output={shm}"], work)
                check("a file in /dev/shm kept", refused[0] == 2 and failed[0] == 3 and
                      read(shm) == b"precious\n", (refused[0], failed[0], read(shm)))
                os.unlink(shm)
                made = run(["IO91WM", f"--output={shm}"], work)
                check("a file in /dev/shm made", made[0] == 0 and
                      read(shm) == run(["IO91WM"], work)[1], made)
            finally:
                if os.path.exists(shm):
                    os.unlink(shm)

        # A file its owner may not write is not written over (root may).
        if os.geteuid() != 0:
            write(os.path.join(work, "read-only.txt"), b"kept\n")
            os.chmod(os.path.join(work, "read-only.txt"), 0o444)
            done = run(["IO91WM", "--output=read-only.txt"], work)
            check("a read-only file", done[0] == 3 and
                  read(os.path.join(work, "read-only.txt")) == b"kept\n", done)

    # "-" is standard output; a log written back may take its own place
    # only alone, not with other inputs (nor itself twice).
    dash = run(["IO91WM", "--output=-"], work)
    check("--output=-", dash == run(["IO91WM"], work) and
          not os.path.exists(os.path.join(work, "-")), dash)
    shutil.copy(os.path.join(work, logs[0]), os.path.join(work, "alone.adi"))
    had = read(os.path.join(work, "alone.adi"))
    for inputs in (["alone.adi", logs[1]], ["alone.adi", "alone.adi"]):
        done = run(["--adif"] + inputs + ["--output=alone.adi"], work)
        check(f"in place with {inputs}", done[0] == 2 and b"among other inputs" in done[2] and
              read(os.path.join(work, "alone.adi")) == had, done)

    # Any name the file system takes: 255 bytes, in ASCII and in CJK, and
    # one that cuts a character where the ending would begin.
    for name in ("a" * 255, "\u4e2d" * 85, "b" + "\u4e2d" * 84, "a" * 243 + ".adi"):
        done = run(["IO91WM", f"--output={name}"], work)
        check(f"a name of {len(name.encode())} bytes", done[0] == 0 and
              read(os.path.join(work, name)) == run(["IO91WM"], work)[1] and
              [f for f in os.listdir(work) if ".zarv-" in f] == [], done)
        done = run(["JO40HC", f"--output={name}"], work)
        check(f"a name of {len(name.encode())} bytes replaced", done[0] == 0 and
              read(os.path.join(work, name)) == run(["JO40HC"], work)[1], done)
        if os.path.exists(os.path.join(work, name)):
            os.unlink(os.path.join(work, name))

    # A refusal with status 2 leaves the file named as it was, and makes
    # none where there was none; the usage text goes where it would go.
    write(os.path.join(work, "kept.txt"), b"kept\n")
    usage = run(["--units=mi"], work)
    for options in (["--format=json", "IO91WM", "JO40HC", "X"], ["--units=mi"],
                    ["--bogus", "IO91WM"], ["--batch", "--within=5", "b.txt"]):
        for target in ("kept.txt", "new.txt"):
            done = run(options + [f"--output={target}"], work)
            check(f"{options} refused keeps {target}", done[0] == 2 and
                  (read(os.path.join(work, "kept.txt")) == b"kept\n") and
                  not os.path.exists(os.path.join(work, "new.txt")), done)
            if options == ["--units=mi"]:
                check("the usage text as without --output", done == usage, done)
finally:
    for root, folders, _ in os.walk(work):
        for f in folders:
            os.chmod(os.path.join(root, f), 0o755)
    shutil.rmtree(work, ignore_errors=True)

for f in failures:
    print("FAIL", f)
print(f"{len(failures)} failures")
sys.exit(1 if failures else 0)
