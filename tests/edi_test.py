#!/usr/bin/env python3
"""EDI logs (REG1TEST) scored by zarv --edi, with zarv as a process (or
zarv.exe under wine), against arithmetic of its own: every locator's
centre from the locator's definition in exact fractions, distances on the
IARU sphere (111.2 km a degree) in decimal arithmetic of 70 digits, sines
by their series; pairs on one meridian or on two opposite ones exactly, in
fractions. The points of every rule, for pairs a hair either side of a
whole or half kilometre, pairs at a whole kilometre, and random ones. Then
logs in the shapes loggers write, from the field list: filled and
replaced, only the owned fields change; a log whose points are right
comes back byte for byte; check names exactly the lines made wrong; and
hostile input: wrong field counts, bad WWLs, NUL bytes, no header, a line
of 100 MB.

    edi_test.py [--wine WINE] ZARV EDI_DIR
"""
import csv
import io
import json
import math
import os
import random
import re
import resource
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from decimal import Decimal as D
from fractions import Fraction as F

from iaru_exact import distance

args = sys.argv[1:]
wine = None
if args[0] == "--wine":
    wine, args = args[1], args[2:]
zarv, edi_dir = (os.path.abspath(a) for a in args)
prefix = [wine, zarv] if wine else [zarv]
failures = []


def check(name, ok, detail=""):
    if not ok:
        failures.append(f"{name}: {detail}")


def run(words, cwd, stdin=None):
    env = {"PATH": os.environ.get("PATH", ""), "HOME": os.environ.get("HOME", "/"),
           "LANG": "C.UTF-8", "TZ": "UTC"}
    env.update({k: v for k, v in os.environ.items() if k.startswith("WINE")})
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        source = open(os.path.join(cwd, stdin), "rb") if stdin else subprocess.DEVNULL
        try:
            status = subprocess.run(prefix + words, cwd=cwd, stdin=source, stdout=out,
                                    stderr=err, env=env, timeout=600).returncode
        finally:
            if stdin:
                source.close()
        out.seek(0)
        err.seek(0)
        return status, out.read(), err.read()


# --- The arithmetic -------------------------------------------------------


def floor(x):
    return math.floor(x)


def points(km, rule, multiplier=1):
    whole = floor(km)
    p = {"iaru": whole + 1,
         "truncate": whole,
         "commenced": math.ceil(km),
         "round": floor(km + F(1, 2) if isinstance(km, F) else km + D("0.5"))}[rule]
    return max(p, 1) * multiplier


def codxc_km(km, rule="iaru"):
    """The kilometres CODXC claims of the farthest contact: as the rule
    counts them, its points without the band multiplier (1302 for 1301.56
    km under the IARU's rule)."""
    return points(km, rule)


RULES = ["iaru", "truncate", "commenced", "round"]
LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWX"


def locator6(rng):
    return (rng.choice(LETTERS[:18]) + rng.choice(LETTERS[:18]) + str(rng.randrange(10)) +
            str(rng.randrange(10)) + rng.choice(LETTERS) + rng.choice(LETTERS))


# --- Logs -----------------------------------------------------------------

def header(station, band="144 MHz", end="\r\n", figures=None, keywords=None):
    figures = figures or {}
    lines = ["[REG1TEST;1]", "TName=Test Contest", "TDate=20260905;20260906",
             "PCall=OK1TST", f"PWWLo={station}", "PExch=", f"PBand={band}", "PSect=SINGLE"]
    lines += keywords or []
    for key, default in [("CQSOs", ";1"), ("CQSOP", ""), ("CWWLs", ";0;1"), ("CWWLB", ""),
                         ("CExcs", ";0;1"), ("CExcB", ""), ("CDXCs", ";0;1"), ("CDXCB", ""),
                         ("CToSc", ""), ("CODXC", "")]:
        lines.append(f"{key}={figures.get(key, default)}")
    lines += ["[Remarks]", "Made by hand; [brackets] in a remark stay."]
    return end.join(lines) + end


def record(n, call, wwl, points_text="", new="", dupe=""):
    return (f"260905;{1400 + n % 60:04d};{call};1;59;{n:03d};59;{n:03d};;{wwl};"
            f"{points_text};;{new};;{dupe}")


def log_of(station, others, end="\r\n", count=None, **kw):
    # A station each, that none is a repeat.
    body = [record(i + 1, f"OK{i % 10}{chr(65 + i // 10 % 26)}{chr(65 + i // 260 % 26)}"
                   f"{chr(65 + i // 6760 % 26)}", w) for i, w in enumerate(others)]
    n = len(body) if count is None else count
    return (header(station, end=end, **kw) + f"[QSORecords;{n}]{end}" +
            "".join(r + end for r in body) + f"[END;]{end}").encode("latin-1")


def read_csv(data):
    return list(csv.DictReader(io.StringIO(data.decode("utf-8"), newline="")))


work = tempfile.mkdtemp(prefix="zarv-edi-")
try:
    # Points: every pair of a log against the arithmetic, under each rule.
    near = {}
    with open(os.path.join(edi_dir, "near-whole.txt")) as f:
        for line in f:
            if not line.startswith("#") and line.strip():
                a, b = line.split()
                near.setdefault(a, []).append(b)
    rng = random.Random(20260905)
    pairs = {s: list(bs) for s, bs in near.items()}
    # At whole kilometres: one meridian, 1.25 degrees (139 km) apart and
    # every other number of subsquares; and opposite meridians.
    for s in list(pairs)[:4]:
        lon, lat = s[0], s[2]
        for row in range(0, 18 * 10 * 24, 37):
            field, rest = divmod(row, 240)
            square, sub = divmod(rest, 24)
            pairs[s].append(f"{lon}{LETTERS[field]}{lat}{square}{s[4]}{LETTERS[sub]}")
        opposite = LETTERS[(ord(s[0]) - 65 + 9) % 18]
        for row in range(0, 18 * 10 * 24, 53):
            field, rest = divmod(row, 240)
            square, sub = divmod(rest, 24)
            pairs[s].append(f"{opposite}{LETTERS[field]}{s[2]}{square}{s[4]}{LETTERS[sub]}")
    pairs["KN16SS"].append("KN27HM")
    # Random pairs, 4- and 6-character, lower case too.
    for s in ["JO40HC", "IO91WM"]:
        for _ in range(400):
            b = locator6(rng)
            pairs[s].append(b[:4] if rng.random() < 0.2 else
                            b.lower() if rng.random() < 0.1 else b)
    names, expected = [], []
    for i, (s, others) in enumerate(pairs.items()):
        name = f"points-{i}.edi"
        with open(os.path.join(work, name), "wb") as f:
            f.write(log_of(s, others))
        names.append(name)
        expected.append([(s, b, distance(s, b)) for b in others])
    kn = distance("KN16SS", "KN27HM")
    check("KN16SS-KN27HM", points(kn, "iaru") == 117, str(kn))
    whole_pairs = sum(1 for e in expected for _, _, km in e if isinstance(km, F) and
                      km.denominator == 1)
    check("pairs at a whole kilometre", whole_pairs > 20, str(whole_pairs))
    hairs = [km for e in expected for _, _, km in e
             if isinstance(km, D) and abs(km * 2 - (km * 2).to_integral_value()) < D("2e-8")]
    check("pairs within 1e-8 km of a whole or half kilometre", len(hairs) >= 10, str(len(hairs)))
    for rule in RULES:
        for multiplier in ([1, 3] if rule == "iaru" else [1]):
            words = ["--edi", "--format=csv", f"--rule={rule}"]
            if multiplier != 1:
                words.append(f"--multiplier={multiplier}")
            status, out, err = run(words + names, work)
            check(f"{rule} x{multiplier}: status", status == 0, f"{status} {err[:300]!r}")
            rows = read_csv(out)
            flat = [p for e in expected for p in e]
            check(f"{rule}: rows", len(rows) == len(flat), f"{len(rows)} != {len(flat)}")
            for row, (a, b, km) in zip(rows, flat):
                want = points(km, rule, multiplier)
                if int(row["points"]) != want or row["locator_b"] != b:
                    check(f"{rule} x{multiplier} {a} {b}", False,
                          f"zarv {row['points']}, exactly {km} gives {want}")
                if abs(float(row["distance_km"]) - float(km)) > 1e-9 * max(1, float(km)):
                    check(f"distance {a} {b}", False, f"{row['distance_km']} != {km}")

    # JSON Lines, read back by Python's reader: the same answers as CSV.
    status, out, err = run(["--edi", "--format=json"] + names[:2], work)
    rows = [json.loads(line) for line in out.decode("utf-8").splitlines()]
    flat = [p for e in expected[:2] for p in e]
    check("json: rows", status == 0 and len(rows) == len(flat), f"{status} {len(rows)}")
    for row, (a, b, km) in zip(rows, flat):
        if (row["points"], row["locator_a"], row["locator_b"], row["error"]) != (
                points(km, "iaru"), a, b, None) or abs(row["distance_km"] - float(km)) > 1e-6:
            check(f"json {a} {b}", False, repr(row))
    # The field list's names, those the log's ADIF answers share among them.
    check("csv: names", list(read_csv(run(["--edi", "--format=csv", names[0]], work)[1])[0]) ==
          ["record", "line", "date", "time", "call", "band", "locator_a", "locator_b",
           "distance_km", "claimed_points", "points", "new_wwl", "duplicate", "error"], "")

    # --- Logs in the shapes loggers write ---------------------------------
    def expect(station, recs, multiplier=1):
        """Per record (points, new) and the header figures, as the field
        list and the documented choices give them."""
        seen, out, qsos, total, best = set(), [], 0, 0, None
        for call, wwl, dupe in recs:
            if dupe or not wwl:
                out.append((0, False))
                continue
            km = distance(station, wwl)
            p = points(km, "iaru", multiplier)
            new = wwl[:4].upper() not in seen
            seen.add(wwl[:4].upper())
            qsos += 1
            total += p
            if best is None or km > best[2]:
                best = (call, wwl, km)
            out.append((p, new))
        figures = {"CQSOs": f"{qsos};{multiplier}", "CQSOP": str(total),
                   "CWWLs": f"{len(seen)};0;1", "CWWLB": "0", "CToSc": str(total),
                   "CODXC": f"{best[0]};{best[1]};{codxc_km(best[2])}" if best else ""}
        return out, figures

    def shaped(seed, end, count_wrong=False, wrong_lines=(), wrong_figures=(), claim=True,
               keyword_case=False, trailing=""):
        """A log: its bytes, its records' (call, wwl, dupe), the line of each
        record, and the lines made wrong."""
        r = random.Random(seed)
        station = "JN69UN"
        recs = []
        for i in range(40):
            wwl = locator6(r)
            wwl = wwl[:2] + "6" + wwl[3:]  # a few squares, met again
            wwl = "JN" + wwl[2:] if r.random() < 0.7 else wwl
            if r.random() < 0.15:
                wwl = wwl[:4]
            recs.append((f"S5{i}AB", wwl, ""))
        recs[7] = (recs[3][0], recs[3][1], "D")  # a duplicate
        recs[12] = ("OE1XYZ", "", "")             # no WWL
        per, figures = expect(station, recs)
        lines_wrong = []
        keywords = ["XSoftware=by hand", "pCall2=lower case keyword", "Unknown"]
        if keyword_case:
            keywords.append("cqsop-note=not ours")
        header_figures = dict(figures) if claim else {}
        for key in wrong_figures:
            header_figures[key] = "999999"
        text = header(station, end=end, figures={k: v for k, v in header_figures.items()},
                      keywords=keywords)
        head_lines = text.count(end)
        figure_line = {}
        for n, line in enumerate(text.split(end), 1):
            m = re.match(r"(C\w+)=", line)
            if m:
                figure_line[m.group(1)] = n
        wrong = set(figure_line[k] for k in wrong_figures)
        body = []
        for i, ((call, wwl, dupe), (p, new)) in enumerate(zip(recs, per)):
            line_no = head_lines + 2 + i
            text_points = str(p) if claim else ""
            if i in wrong_lines:
                text_points = str(p + 1) if i % 2 else ("" if claim else "1")
                wrong.add(line_no)
            body.append(record(i + 1, call, wwl, text_points, "N" if claim and new else "", dupe) +
                        trailing)
        count = len(body) + (1 if count_wrong else 0)
        data = text + f"[QSORecords;{count}]{end}" + "".join(b + end for b in body)
        data += f"[END;]{end}trailing text after the end{end}"
        return data.encode(), recs, per, figures, head_lines + 1, wrong

    owned = {"CQSOs", "CQSOP", "CWWLs", "CWWLB", "CToSc", "CODXC"}

    def split_lines(data):
        return re.findall(rb"[^\n]*\n|[^\n]+$", data)

    # Records ended by a ';' (an empty 16th field, as some loggers write
    # them) are records of 15 fields, the ';' kept.
    for end, trailing in [("\r\n", ""), ("\n", ""), ("\r\n", ";"), ("\n", "; ")]:
        for how in ["fill", "replace"]:
            data, recs, per, figures, count_line, _ = shaped(1, end, claim=False,
                                                             trailing=trailing)
            name = f"shape-{how}-{len(end)}-{len(trailing)}.edi"
            with open(os.path.join(work, name), "wb") as f:
                f.write(data)
            status, out, err = run([f"--edi={how}", name], work)
            check(f"{how} {end!r}: status", status == 0, f"{status} {err!r}")
            a, b = split_lines(data), split_lines(out)
            check(f"{how} {end!r}: lines", len(a) == len(b), f"{len(a)} != {len(b)}")
            rec_no = 0
            for la, lb in zip(a, b):
                ea, eb = la[len(la.rstrip(b"\r\n")):], lb[len(lb.rstrip(b"\r\n")):]
                check(f"{how}: line end kept", ea == eb, f"{la!r} {lb!r}")
                ta, tb = la.rstrip(b"\r\n").decode(), lb.rstrip(b"\r\n").decode()
                key = ta.split("=", 1)[0]
                if key in owned:
                    check(f"{how}: {key}", tb == f"{key}={figures[key]}", f"{tb!r}")
                elif ta.count(";") == 14 + len(trailing[:1]) and ta[:6].isdigit():
                    fa, fb = ta.split(";"), tb.split(";")
                    p, new = per[rec_no]
                    rec_no += 1
                    same = [i for i in range(len(fa)) if i not in (10, 12)]
                    check(f"{how}: other fields kept", len(fa) == len(fb) and
                          [fa[i] for i in same] ==
                          [fb[i] for i in same], f"{ta!r} -> {tb!r}")
                    check(f"{how}: points", fb[10] == str(p), f"{tb!r} wants {p}")
                    check(f"{how}: New-WWL", fb[12] == ("N" if new else ""), f"{tb!r}")
                else:
                    check(f"{how}: kept", la == lb, f"{la!r} -> {lb!r}")
            # The log made right comes back byte for byte, whatever is asked.
            with open(os.path.join(work, "right.edi"), "wb") as f:
                f.write(out)
            for again in ["fill", "replace"]:
                status, out2, err2 = run([f"--edi={again}", "right.edi"], work)
                check(f"{how} then {again}: same bytes", out2 == out and status == 0,
                      f"{status} {err2!r}")
            status, out3, err3 = run(["--edi=check", "right.edi"], work)
            check(f"{how} then check: nothing to say", (status, out3, err3) == (0, b"", b""),
                  f"{status} {err3!r}")
            # --output writes the same bytes, in place of the log too
            # (which is read twice: the second reading is of the log as it was).
            status, _, _ = run([f"--edi={how}", "--output=written.edi", name], work)
            with open(os.path.join(work, "written.edi"), "rb") as f:
                check(f"{how}: --output", status == 0 and f.read() == out, "")
            if not wine:  # wine refuses to put a file in place of one open
                shutil.copy(os.path.join(work, name), os.path.join(work, "inplace.edi"))
                status, _, err = run([f"--edi={how}", "--output=inplace.edi", "inplace.edi"], work)
                with open(os.path.join(work, "inplace.edi"), "rb") as f:
                    check(f"{how}: --output in place", status == 0 and f.read() == out, repr(err))
            # Standard input gives the same bytes as the file.
            status, out4, _ = run([f"--edi={how}"], work, stdin=name)
            check(f"{how}: standard input", out4 == out, "")

    # Check names exactly the lines made wrong.
    for seed, lines_made, figs in [(2, {0, 5, 9, 33}, ["CQSOP"]), (3, set(), []),
                                   (4, {39}, ["CODXC", "CToSc", "CWWLs"])]:
        data, recs, per, figures, count_line, wrong = shaped(
            seed, "\r\n", wrong_lines=lines_made, wrong_figures=figs)
        with open(os.path.join(work, "check.edi"), "wb") as f:
            f.write(data)
        status, out, err = run(["--edi=check", "check.edi"], work)
        named = set(int(n) for n in re.findall(rb"check\.edi: line (\d+):", err))
        check(f"check {seed}: lines named", named == wrong, f"{sorted(named)} != {sorted(wrong)}")
        check(f"check {seed}: status", status == (1 if wrong else 0), str(status))
        check(f"check {seed}: nothing written", out == b"", repr(out[:80]))

    # New-WWL: one N a square, on its first contact that is no duplicate.
    # Check names a flag missing or wrong; fill adds none in a square the
    # log flags already, wherever it does, and the first elsewhere.
    def with_flags(data, flags):
        """The log with record i's New-WWL set to flags[i] where given."""
        out, i = [], 0
        for line in split_lines(data):
            fields = line.split(b";")
            if len(fields) == 15 and fields[0][:6].isdigit():
                if i in flags:
                    fields[12] = flags[i].encode()
                i += 1
            out.append(b";".join(fields))
        return b"".join(out)

    flag_rng = random.Random(11)
    for seed in range(12, 16):
        data, recs, per, figures, count_line, _ = shaped(seed, "\r\n")
        first_line = count_line + 1
        square = [w[:4].upper() if w else None for _, w, _ in recs]
        flags, wrong = {}, set()
        for i in flag_rng.sample(range(len(recs)), 8):
            # An N taken away, or given where it is not the first.
            flags[i] = "" if per[i][1] else flag_rng.choice(["N", "n"])
            wrong.add(first_line + i)
        with open(os.path.join(work, "flags.edi"), "wb") as f:
            f.write(with_flags(data, flags))
        status, out, err = run(["--edi=check", "flags.edi"], work)
        named = set(int(n) for n in re.findall(rb"flags\.edi: line (\d+): New-WWL", err))
        check(f"flags {seed}: check", status == 1 and named == wrong and
              err.count(b"\n") == len(wrong), f"{sorted(named)} != {sorted(wrong)} {err!r}")
        # Filled from no flags but those given: a square flagged keeps its
        # flags as they are, any other gets its first contact's N.
        bare = {i: "" for i in range(len(recs))}
        given = {i: "N" for i in flags if flags[i] and square[i]}
        bare.update(given)
        with open(os.path.join(work, "flags.edi"), "wb") as f:
            f.write(with_flags(data, bare))
        status, out, err = run(["--edi=fill", "flags.edi"], work)
        got = [line.split(b";")[12] == b"N" for line in split_lines(out)
               if len(line.split(b";")) == 15]
        flagged = {square[i] for i in given}
        want = [i in given if square[i] in flagged else per[i][1] for i in range(len(recs))]
        check(f"flags {seed}: fill", status == 0 and got == want and
              all(sum(got[i] for i in range(len(recs)) if square[i] == q) <= max(
                  1, sum(1 for i in given if square[i] == q)) for q in set(square) if q),
              f"{status} {got} != {want}")

    # Repeats of a station the log does not mark D: a station is its base
    # call (the longest part between '/'), counted once a log, or once a
    # day, a mode or both as --repeats allows. Scored by Python from the
    # records alone and held to every figure zarv gives.
    def base_call(call):
        return max(call.strip().split("/"), key=len).strip().upper()

    def repeat_key(date, mode, call, kind):
        return (base_call(call), date if "day" in kind else None,
                mode if "mode" in kind else None)

    def score_repeats(station, recs, kind):
        """Per record (points, new, repeated line index or None), and the
        figures."""
        seen, firsts, out, qsos, total, best = set(), {}, [], 0, 0, None
        for i, (date, mode, call, wwl, dupe) in enumerate(recs):
            if dupe or not wwl:
                out.append((0, False, None))
                continue
            key = repeat_key(date, mode, call, kind)
            if key in firsts:
                out.append((0, False, firsts[key]))
                continue
            firsts[key] = i
            km = distance(station, wwl)
            p = points(km, "iaru")
            new = wwl[:4].upper() not in seen
            seen.add(wwl[:4].upper())
            qsos, total = qsos + 1, total + p
            if best is None or km > best[2]:
                best = (call, wwl, km)
            out.append((p, new, None))
        figures = {"CQSOs": f"{qsos};1", "CQSOP": str(total), "CWWLs": f"{len(seen)};0;1",
                   "CWWLB": "0", "CToSc": str(total),
                   "CODXC": f"{best[0]};{best[1]};{codxc_km(best[2])}" if best else ""}
        return out, figures

    def repeat_records(seed):
        r = random.Random(seed)
        bases = [f"YO{d}R{c}O" for d in range(3) for c in "AB"] + ["S50AAA", "OK1KZ"]
        recs = []
        for i in range(60):
            base = r.choice(bases)
            call = r.choice([base, base + "/P", base + "/M", "DL/" + base, base.lower() + "/p",
                             "9A/" + base + "/P", f"F{i}AB"])
            wwl = "" if r.random() < 0.05 else r.choice(["JN", "KN", "JO"]) + locator6(r)[2:]
            recs.append((r.choice(["260905", "260906"]), r.choice(["1", "2"]), call, wwl,
                         "D" if r.random() < 0.08 else ""))
        return recs

    def repeat_log(station, recs, per=None, figures=None):
        """The log, claims written where `per` gives them: a repeat with the
        points it would have alone, as a log unaware of it writes."""
        text = header(station, figures=figures or {})
        body = []
        for i, (date, mode, call, wwl, dupe) in enumerate(recs):
            p, new = ("", "") if per is None else (
                str(per[i][0] if per[i][2] is None else
                    points(distance(station, wwl), "iaru")), "N" if per[i][1] else "")
            body.append(f"{date};{1000 + i:04d};{call};{mode};59;{i:03d};59;{i:03d};;{wwl};"
                        f"{p};;{new};;{dupe}")
        return (text + f"[QSORecords;{len(body)}]\r\n" + "".join(b + "\r\n" for b in body) +
                "[END;]\r\n").encode()

    check("base calls", [base_call(c) for c in ["YO8ROO/P", "DL/S50AAA", "9a/ok1kz/p", "F/P"]] ==
          ["YO8ROO", "S50AAA", "OK1KZ", "F"], "")
    for seed, kind in [(21, "none"), (22, "day"), (23, "mode"), (24, "day-mode"), (25, "none")]:
        station = "JN69UN"
        recs = repeat_records(seed)
        per, figures = score_repeats(station, recs, kind)
        repeats = [i for i, (_, _, first) in enumerate(per) if first is not None]
        check(f"repeats {kind}: some", len(repeats) >= 3 and
              len(repeats) < len(recs) - 10, str(len(repeats)))
        opt = [] if kind == "none" and seed == 21 else [f"--repeats={kind}"]
        first_line = header(station).count("\r\n") + 2
        # Checked: each repeat named, with the line it repeats, and nothing else.
        with open(os.path.join(work, "repeats.edi"), "wb") as f:
            f.write(repeat_log(station, recs, per, figures))
        status, out, err = run(["--edi=check"] + opt + ["repeats.edi"], work)
        named = re.findall(rb"line (\d+): .* is a repeat of the contact at line (\d+)", err)
        want = [(str(first_line + i).encode(), str(first_line + per[i][2]).encode())
                for i in repeats]
        check(f"repeats {kind}: check", status == 1 and named == want and
              err.count(b"\n") == len(want), f"{named} != {want} {err!r}")
        # Made anew: a repeat marked D with no points; every figure Python's.
        with open(os.path.join(work, "repeats.edi"), "wb") as f:
            f.write(repeat_log(station, recs))
        for how in ["replace", "fill"]:
            status, out, err = run([f"--edi={how}"] + opt + ["repeats.edi"], work)
            rows = [l.rstrip(b"\r\n").split(b";") for l in split_lines(out)
                    if l[:6].isdigit()]
            got = [(r[10].decode(), r[12].decode(), r[14].decode()) for r in rows]
            want = []
            for (date, mode, call, wwl, dupe), (p, new, first) in zip(recs, per):
                if first is not None:
                    want.append(("0", "", "D") if how == "replace" else ("", "", ""))
                else:
                    want.append((str(p) if wwl or dupe else "0", "N" if new else "", dupe))
            heads = dict(l.decode().rstrip("\r\n").split("=", 1) for l in split_lines(out)
                         if l.split(b"=")[0].decode() in owned)
            check(f"repeats {kind} {how}", (status, got, heads) == (0, want, figures),
                  f"{status} {[(i, g, w) for i, (g, w) in enumerate(zip(got, want)) if g != w]}"
                  f" {heads} != {figures} {err!r}")
            if how == "replace":
                with open(os.path.join(work, "replaced.edi"), "wb") as f:
                    f.write(out)
                status, _, err = run(["--edi=check"] + opt + ["replaced.edi"], work)
                check(f"repeats {kind}: replaced, then checked", status == 0, repr(err))
        # The score and the answers count a repeat as a duplicate.
        status, out, err = run(["--edi", "--score", "--format=csv"] + opt + ["repeats.edi"], work)
        row = (read_csv(out) or [{}])[0]
        check(f"repeats {kind}: score", (row.get("duplicates"), row.get("points")) ==
              (str(len(repeats) + sum(1 for r in recs if r[4])), figures["CQSOP"]), repr(row))
        status, out, err = run(["--edi", "--format=csv"] + opt + ["repeats.edi"], work)
        rows = read_csv(out)
        check(f"repeats {kind}: answers", [(r["points"], r["duplicate"]) for r in rows] ==
              [(str(p), "D" if first is not None or d else "")
               for (_, _, _, _, d), (p, _, first) in zip(recs, per)], "")

    # Claims are numbers: leading zeros and blanks around a part say the
    # same figure; a padded wrong one is still named.
    data, recs, per, figures, count_line, _ = shaped(3, "\r\n")

    def padded(line):
        text = line.decode()
        if re.match(r"C(QSOs|QSOP|WWLs|WWLB|ToSc|ODXC)=", text):
            key, value = text.split("=", 1)
            return (key + "=" + ";".join(f" 0{p.strip()} " if p.strip().isdigit() else p
                                         for p in value.rstrip("\r\n").split(";")) +
                    "\r\n").encode()
        fields = text.split(";")
        if len(fields) == 15 and fields[10]:
            fields[10] = "00" + fields[10]
            return ";".join(fields).encode()
        return line

    zeros = b"".join(padded(l) for l in split_lines(data))
    check("padded claims: made", zeros.count(b";00") >= 30 and b"CQSOP= 0" in zeros, "")
    for name, body, named in [("padded", zeros, set()),
                              ("padded wrong", zeros.replace(b"CQSOP= 0" + figures["CQSOP"].encode(),
                                                             b"CQSOP=0" + str(int(figures["CQSOP"]) + 1).encode()),
                                {l for l, t in enumerate(split_lines(zeros), 1) if t.startswith(b"CQSOP=")})]:
        with open(os.path.join(work, "padded.edi"), "wb") as f:
            f.write(body)
        status, out, err = run(["--edi=check", "padded.edi"], work)
        lines = set(int(n) for n in re.findall(rb"padded\.edi: line (\d+):", err))
        check(f"{name}: checked", (status, lines) == (1 if named else 0, named), f"{status} {err!r}")

    # One file holding two logs (cat 144.edi 432.edi >both.edi): each from
    # its [REG1TEST] line is a log of its own, as it is in a file of its own.
    first, *_ = shaped(9, "\r\n", claim=False)
    second, *_ = shaped(2, "\r\n", wrong_lines={0, 5, 9}, wrong_figures=["CQSOP", "CODXC"])
    second = second.replace(b"PBand=144 MHz", b"PBand=432 MHz")
    for name, data in [("144.edi", first), ("432.edi", second), ("both.edi", first + second)]:
        with open(os.path.join(work, name), "wb") as f:
            f.write(data)
    offset = first.count(b"\n")
    checked = []
    for words in [["--edi=fill"], ["--edi=replace"], ["--edi=check"], ["--edi", "--format=csv"],
                  ["--edi", "--score", "--format=csv"]]:
        alone = [run(words + [name], work) for name in ["144.edi", "432.edi"]]
        status, out, err = run(words + ["both.edi"], work)
        named = [int(n) for n in re.findall(rb"both\.edi: line (\d+):", err)]
        want = ([int(n) for n in re.findall(rb"144\.edi: line (\d+):", alone[0][2])] +
                [int(n) + offset for n in re.findall(rb"432\.edi: line (\d+):", alone[1][2])])
        if words[-1] == "--format=csv":
            rows = read_csv(out)
            want_rows = read_csv(alone[0][1]) + read_csv(alone[1][1])
            for row in rows[len(read_csv(alone[0][1])):]:
                if "line" in row:  # a record's, counted in the file
                    row["line"] = str(int(row["line"]) - offset)
            same = rows == want_rows
        else:
            same = out == alone[0][1] + alone[1][1]
        check(f"two logs in a file: {words}", same and named == want and
              status == max(alone[0][0], alone[1][0]) and
              err.count(b"\n") == alone[0][2].count(b"\n") + alone[1][2].count(b"\n"),
              f"{status} {named} != {want} {err!r}")
        if words == ["--edi=check"]:
            checked = named
    check("two logs: the second's lines named",
          len([n for n in checked if n > offset]) == 5, str(checked))

    # A log shaped as the format's example: its claims, by Python's exact
    # arithmetic, are right, CODXC's 1302 for OY9JD at 1301.56 km among
    # them (the IARU rule's points, and the distance rounded); check says
    # nothing and fill and replace give it back byte for byte.
    with open(os.path.join(edi_dir, "example.edi"), "rb") as f:
        example = f.read()
    shutil.copy(os.path.join(edi_dir, "example.edi"), os.path.join(work, "example.edi"))
    station = re.search(rb"PWWLo=(\w+)", example).group(1).decode()
    rows = [l.rstrip(b"\r\n").decode().split(";") for l in split_lines(example)
            if l[:6].isdigit()]
    recs = [(r[2], r[9], r[14]) for r in rows]
    per, figures = expect(station, recs)
    claimed = dict(l.decode().rstrip("\r\n").split("=", 1) for l in split_lines(example)
                   if l.split(b"=")[0].decode() in owned)
    odx = distance(station, "IP62OA")
    check("example: its claims", claimed == figures and
          [(r[10], r[12]) for r in rows] == [(str(p), "N" if n else "") for p, n in per] and
          f"{odx:.2f}" == "1301.56" and figures["CODXC"] == "OY9JD;IP62OA;1302",
          f"{claimed} != {figures}")
    for words in [["--edi=check"], ["--edi=fill"], ["--edi=replace"]]:
        status, out, err = run(words + ["example.edi"], work)
        check(f"example: {words}", (status, err) == (0, b"") and
              out == (b"" if "--edi=check" in words else example), f"{status} {err!r}")
    # Check takes CODXC's kilometres truncated, rounded, as the rule counts
    # them or as the contact's QSO-Points have them, and names any other,
    # or another contact.
    line = "CODXC=OY9JD;IP62OA;1302"
    for codxc, right in [("OY9JD;IP62OA;1301", True), ("oy9jd; ip62oa ;01302", True),
                         ("OY9JD;IP62OA;1300", False), ("OY9JD;IP62OA;1303", False),
                         ("OY9JD;IP62OB;1302", False), ("OY9JA;IP62OA;1302", False),
                         ("DL0GTH;JO50LQ;570", False), ("OY9JD;IP62OA", False),
                         ("OY9JD;IP62OA;1302;x", False), ("", False)]:
        with open(os.path.join(work, "codxc.edi"), "wb") as f:
            f.write(example.replace(line.encode(), f"CODXC={codxc}".encode()))
        status, out, err = run(["--edi=check", "codxc.edi"], work)
        check(f"CODXC={codxc}", (status, b"CODXC claims" in err) == (0, False) if right else
              status == 1 and err.count(b"\n") == 1 and b"CODXC claims" in err, repr(err))
    # Where the rule's, the rounded and the truncated kilometres differ:
    # DK0NA at 205.09 km scores 206, and a log of it alone with its points
    # doubled by a band multiplier claims 412.
    dk = distance(station, "JO44XN")
    base = log_of(station, ["JO44XN"], figures={"CQSOs": ";2"}).replace(b"OK0AAA", b"DK0NA")
    with open(os.path.join(work, "dk.edi"), "wb") as f:
        f.write(base)
    status, filled, err = run(["--edi", "dk.edi"], work)
    check("CODXC of DK0NA filled", (status, floor(dk)) == (0, 205) and
          b"CODXC=DK0NA;JO44XN;206\r\n" in filled and b";412;;N;;" in filled, repr(filled[-300:]))
    for km, right in [("205", True), ("206", True), ("412", True), ("204", False), ("207", False),
                      ("411", False)]:
        with open(os.path.join(work, "dk.edi"), "wb") as f:
            f.write(filled.replace(b"CODXC=DK0NA;JO44XN;206", b"CODXC=DK0NA;JO44XN;" + km.encode()))
        status, out, err = run(["--edi=check", "dk.edi"], work)
        check(f"CODXC of DK0NA, {km} km", (status, err) == (0, b"") if right else
              status == 1 and err.count(b"\n") == 1 and b"CODXC claims" in err, repr(err))

    # A wrong record count is named, and cuts nothing.
    data, recs, per, figures, count_line, _ = shaped(5, "\n", count_wrong=True, claim=True)
    with open(os.path.join(work, "count.edi"), "wb") as f:
        f.write(data)
    status, out, err = run(["--edi", "count.edi"], work)
    check("wrong count: named", f"count.edi: line {count_line}: ".encode() in err, repr(err))
    check("wrong count: kept", out == data and status == 1, f"{status}")

    # --- Hostile input ----------------------------------------------------
    good = record(1, "OK1AA", "JN79US")
    hostile = [
        ("fields 14", record(2, "OK1AB", "JN79US")[:-1].rsplit(";", 1)[0], "fields, not 15"),
        ("fields 16", record(3, "OK1AC", "JN79US") + ";x", "16 fields"),
        ("fields 17", record(3, "OK1AC", "JN79US") + ";;", "17 fields"),
        ("truncated", "260905;1402;OK1", "3 fields"),
        ("bad wwl", record(4, "OK1AD", "JN7"), "'JN7'"),
        ("bad letters", record(5, "OK1AE", "ZZ99AA"), "'ZZ99AA'"),
        ("nul in wwl", record(6, "OK1AF", "JN\0\x30US"), "no locator"),
        ("long wwl", record(7, "OK1AG", "JN79US" * 100), "of 600 bytes"),
    ]
    for name, line, said in hostile:
        data = (header("JO70FC") + "[QSORecords;2]\r\n" + good + "\r\n" + line + "\r\n" +
                "[END;]\r\n").encode("latin-1")
        with open(os.path.join(work, "bad.edi"), "wb") as f:
            f.write(data)
        status, out, err = run(["--edi=replace", "bad.edi"], work)
        bad_line = data.count(b"\n") - 1
        check(f"{name}: status", status == 1, str(status))
        check(f"{name}: message", f"bad.edi: line {bad_line}: ".encode() in err and
              said.encode() in err, repr(err))
        check(f"{name}: the line kept", split_lines(out)[bad_line - 1] ==
              split_lines(data)[bad_line - 1], "")
    # A log with a record zarv cannot read: its figures, claimed or empty,
    # stay as they are, and that is said; the records it reads are filled.
    unread_cases = [("claimed", {"CQSOs": "27;1", "CQSOP": "5901", "CToSc": "6416",
                                 "CODXC": "OK1AA;JN79US;345", "CWWLs": "12;0;1"}),
                    ("empty", {})]
    for label, claimed in unread_cases:
        for bad in [record(2, "OK1AB", "JN79US") + ";x", record(2, "OK1AB", "JN7")]:
            data = (header("JO70FC", figures=claimed) + "[QSORecords;3]\r\n" + good + "\r\n" +
                    bad + "\r\n" + record(3, "OK1AC", "JO60AA") + "\r\n[END;]\r\n").encode()
            with open(os.path.join(work, "unread.edi"), "wb") as f:
                f.write(data)
            want_points = [points(distance("JO70FC", w), "iaru") for w in ["JN79US", "JO60AA"]]
            for how in ["fill", "replace"]:
                status, out, err = run([f"--edi={how}", "unread.edi"], work)
                a, b = split_lines(data), split_lines(out)
                changed = [(x, y) for x, y in zip(a, b) if x != y]
                check(f"unread {label} {how}: figures kept", len(a) == len(b) and status == 1 and
                      len(changed) == 2 and all(x.startswith(b"260905;") for x, _ in changed) and
                      [y.split(b";")[10] for _, y in changed] ==
                      [str(p).encode() for p in want_points] and
                      b"1 record could not be read: the claimed figures are left as they are"
                      in err, f"{status} {changed} {err!r}")
            # Checked once its points are filled: the one line named, and
            # no figure, right or wrong.
            with open(os.path.join(work, "unread.edi"), "wb") as f:
                f.write(out)
            status, out, err = run(["--edi=check", "unread.edi"], work)
            check(f"unread {label}: checked", status == 1 and
                  re.findall(rb"line (\d+)", err) == [str(data.count(b"\n") - 2).encode()] and
                  b"the claimed figures are not checked" in err and b"claims" not in err, repr(err))

    # NUL bytes in a call: scored, and kept.
    data = (header("JO70FC") + "[QSORecords;1]\n" + record(1, "OK\0\0AA", "JN79US") +
            "\n[END;]\n").encode("latin-1")
    with open(os.path.join(work, "nul-bytes.edi"), "wb") as f:
        f.write(data)
    status, out, err = run(["--edi", "nul-bytes.edi"], work)
    want = points(distance("JO70FC", "JN79US"), "iaru")
    check("nul: kept", b"OK\0\0AA" in out and f";{want};;N;;".encode() in out and status == 0,
          repr(err))
    # A lone CR in a header line is data, not a line end: a figure is its
    # value up to it, filled or made anew as the same line without what
    # follows would be, and the CR and all after it stay as they came.
    for end in ["\r\n", "\n"]:
        for key, tail in [("CWWLs", "\r;;KN27HM;;;;"), ("CQSOP", "\r"), ("CQSOs", "\rx\r"),
                          ("CODXC", "\r\r;")]:
            plain = log_of("JO70FC", ["JN79US", "JO60AA", ""], end=end)
            line = re.search(rb"\n(" + key.encode() + rb"=[^\r\n]*)", plain).group(1)
            crossed = plain.replace(b"\n" + line + end.encode(),
                                    b"\n" + line + tail.encode() + end.encode())
            for name, data in [("plain.edi", plain), ("lone-cr.edi", crossed)]:
                with open(os.path.join(work, name), "wb") as f:
                    f.write(data)
            for how in ["fill", "replace"]:
                what = f"lone CR in {key} {how} {end!r}"
                _, plain_out, _ = run([f"--edi={how}", "plain.edi"], work)
                made = re.search(rb"\n(" + key.encode() + rb"=[^\r\n]*)", plain_out).group(1)
                status, out, err = run([f"--edi={how}", "lone-cr.edi"], work)
                check(what, (status, err) == (0, b"") and
                      out == plain_out.replace(b"\n" + made + end.encode(),
                                          b"\n" + made + tail.encode() + end.encode()),
                      f"{status} {err!r} {out[:400]!r}")
                with open(os.path.join(work, "once.edi"), "wb") as f:
                    f.write(out)
                status, _, err = run(["--edi=check", "once.edi"], work)
                check(f"{what}: then checked", (status, err) == (0, b""), repr(err))
    # No header, no section: nothing is a record; written back as it came.
    data = (good + "\r\n" + good + "\r\n").encode()
    with open(os.path.join(work, "bare.edi"), "wb") as f:
        f.write(data)
    status, out, err = run(["--edi", "bare.edi"], work)
    check("no header", (status, out) == (1, data) and b"no [QSORecords;N]" in err, repr(err))
    # No station: said once, nothing scored.
    data = (header("").replace("PWWLo=\r\n", "") + "[QSORecords;2]\r\n" + good + "\r\n" +
            good + "\r\n").encode()
    with open(os.path.join(work, "nostation.edi"), "wb") as f:
        f.write(data)
    status, out, err = run(["--edi", "nostation.edi"], work)
    check("no station", status == 1 and out == data and err.count(b"no station") == 1, repr(err))
    status, out, err = run(["--edi=check", "nostation.edi"], work)
    check("no station: checked", status == 1 and err.count(b"\n") == 1 and b"no station" in err,
          repr(err))
    # Its answers say why, as standard error does: no PWWLo, or one that is
    # no locator.
    bad = data.replace(b"TName=", b"PWWLo=JO7\r\nTName=")
    with open(os.path.join(work, "badstation.edi"), "wb") as f:
        f.write(bad)
    for name, said in [("nostation.edi", "the header has no PWWLo"),
                       ("badstation.edi", "PWWLo is no locator of 4 or 6 characters")]:
        status, out, err = run(["--edi", "--format=json", name], work)
        errors = [json.loads(l)["error"] for l in out.decode().splitlines()]
        check(f"no station: json of {name}", status == 1 and len(errors) == 2 and
              all(e == f"no station: {said} and no --from is given" for e in errors),
              f"{errors} {err!r}")
    check("bad station: said once", err.count(b"\n") == 1 and
          b"PWWLo is no locator of 4 or 6 characters; no contact is scored" in err, repr(err))
    status, out, err = run(["--edi", "--from=JO70FC", "nostation.edi"], work)
    check("--from", status == 0 and f";{want};;N;;".encode() in out, repr(err))
    # A line of 100 MB (10 under wine): memory in proportion, bytes kept.
    size = (10 if wine else 100) << 20
    exchange = "X" * size  # the Received exchange, which no figure repeats
    data = (header("JO70FC") + "[QSORecords;1]\r\n" +
            record(1, "OK1AA", "JN79US").replace(";;JN79US", f";{exchange};JN79US") +
            "\r\n[END;]\r\n").encode()
    with open(os.path.join(work, "huge.edi"), "wb") as f:
        f.write(data)
    del exchange
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    status, out, err = run(["--edi", "huge.edi"], work)
    peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    check("huge: status", status == 0, repr(err[:200]))
    # The record's points and flag, and the header's figures.
    filled = sum(len(v) for v in ["1", str(want), "1", "0", str(want),
                                  f"OK1AA;JN79US;{want}"]) + len(str(want)) + 1
    check("huge: bytes", len(out) == len(data) + filled and
          out.endswith(f";{want};;N;;\r\n[END;]\r\n".encode()), str(len(out)))
    if not wine and peak > before:
        check("huge: memory", peak * 1024 < 5 * size, f"{peak} KiB for a line of {size}")
    del data, out

    # Logs cut and mangled at random: never a crash; what replace gives,
    # replace and fill give back byte for byte.
    base, *_ = shaped(6, "\r\n")
    mangle = random.Random(7)
    for i in range(15 if wine else 60):
        data = bytearray(base)
        for _ in range(mangle.randrange(1, 6)):
            at = mangle.randrange(len(data))
            kind = mangle.randrange(4)
            if kind == 0:
                del data[at:at + mangle.randrange(1, 40)]
            elif kind == 1:
                data[at:at] = bytes(mangle.choice(b";\r\n\0[]=N D") for _ in range(3))
            elif kind == 2:
                data[at] = mangle.randrange(256)
            else:
                data = data[:at]
        with open(os.path.join(work, "mangled.edi"), "wb") as f:
            f.write(bytes(data))
        status, once, err = run(["--edi=replace", "mangled.edi"], work)
        check(f"mangled {i}: status", status in (0, 1), f"{status} {err[-300:]!r}")
        with open(os.path.join(work, "once.edi"), "wb") as f:
            f.write(once)
        for how in ["replace", "fill"]:
            status, twice, err = run([f"--edi={how}", "once.edi"], work)
            check(f"mangled {i}: {how} again", status in (0, 1) and twice == once,
                  f"{status} {err[-300:]!r}")
        for words in (["--edi=check"], ["--edi", "--format=json"]):
            status, out, err = run(words + ["mangled.edi"], work)
            check(f"mangled {i}: {words}", status in (0, 1), f"{status} {err[-300:]!r}")

    # --- A log's score, band by band, EDI and ADIF alike ------------------
    data, recs, per, figures, _, _ = shaped(8, "\r\n")
    with open(os.path.join(work, "score.edi"), "wb") as f:
        f.write(data)
    adif = "".join(f"<MY_GRIDSQUARE:6>JN69UN<CALL:{len(c)}>{c.lower() if d else c}<BAND:2>2m"
                   + (f"<GRIDSQUARE:{len(w)}>{w}" if w else "") + "<EOR>\n"
                   for c, w, d in recs)
    adif += "<CALL:4>W1AW<BAND:4>70cm<VUCC_GRIDS:9>FN31,FN32<EOR>\n"
    # A square named twice by one contact: counted once in it.
    adif += ("<MY_GRIDSQUARE:6>JN69UN<CALL:4>K1AB<BAND:4>23cm<GRIDSQUARE:6>FN31PR"
             "<VUCC_GRIDS:9>FN31,FN32<EOR>\n")
    with open(os.path.join(work, "score.adi"), "w") as f:
        f.write(adif)
    worked = [w for (c, w, d) in recs if w and not d]
    best = max(((distance("JN69UN", w), c, w) for c, w, d in recs if w and not d),
               key=lambda t: t[0])
    want = {"contacts": str(len(recs)), "duplicates": "1", "refused": "0",
            "points": str(sum(p for p, _ in per)),
            "best_call": best[1], "best_locator": best[2],
            "squares": str(len({w[:4].upper() for w in worked})),
            "fields": str(len({w[:2].upper() for w in worked}))}
    for words, band in [(["--edi", "--score", "score.edi"], "144 MHz"),
                        (["--adif", "--score", "score.adi"], "2m")]:
        for fmt in ["csv", "json"]:
            status, out, err = run(words + [f"--format={fmt}"], work)
            rows = read_csv(out) if fmt == "csv" else [
                {k: ("" if v is None else str(v)) for k, v in json.loads(l).items()}
                for l in out.decode().splitlines()]
            got = {k: rows[0][k] for k in want} if rows else {}
            check(f"score {words[0]} {fmt}", status == 0 and rows and rows[0]["band"] == band and
                  got == want and abs(float(rows[0]["best_distance_km"]) - float(best[0])) < 1e-6,
                  f"{status} {got} != {want} {err!r}")
            if words[0] == "--adif":
                check("score: VUCC_GRIDS", len(rows) == 3 and rows[1]["band"] == "70cm" and
                      rows[1]["squares"] == "2" and rows[1]["points"] == "0", repr(rows[1:]))
    # The squares worked as a map: a square's outline each, by band, with
    # the contacts Python counts in it (a contact once in each square it
    # names), in GeoJSON and in KML. EDI's duplicate is the log's D, which
    # works no square, as the log's own CWWLs counts them; ADIF's is a call
    # met again, whose squares are worked all the same.
    def in_squares(grids):
        squares = {}
        for w in grids:
            squares[w[:4].upper()] = squares.get(w[:4].upper(), 0) + 1
        return squares

    def bounds(square):
        west = (ord(square[0]) - 65) * 20 - 180 + int(square[2]) * 2
        south = (ord(square[1]) - 65) * 10 - 90 + int(square[3])
        return west, west + 2, south, south + 1

    for words, band in [(["--edi", "--score", "score.edi"], "144 MHz"),
                        (["--adif", "--score", "score.adi"], "2m")]:
        squares = in_squares(worked if words[0] == "--edi" else [w for (c, w, d) in recs if w])
        want_map = {(band, k): v for k, v in squares.items()}
        if words[0] == "--adif":
            want_map.update({("70cm", "FN31"): 1, ("70cm", "FN32"): 1,
                             ("23cm", "FN31"): 1, ("23cm", "FN32"): 1})
        status, out, err = run(words + ["--format=geojson"], work)
        try:
            doc = json.loads(out, parse_constant=lambda c: None)
        except ValueError as e:
            doc = {"features": []}
            check(f"score map {words[0]}: JSON", False, str(e))
        features = doc.get("features", [])
        got = {(f["properties"]["band"], f["properties"]["locator"]): f["properties"]["contacts"]
               for f in features}
        check(f"score map {words[0]}", status == 0 and doc.get("type") == "FeatureCollection" and
              len(features) == len(want_map) and got == want_map,
              f"{status} {sorted(got.items())} != {sorted(want_map.items())} {err!r}")
        for f in features:
            p, ring = f["properties"], f["geometry"]["coordinates"][0]
            lons, lats = [q[0] for q in ring], [q[1] for q in ring]
            # Counter-clockwise: a positive area by the shoelace.
            area = sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(ring, ring[1:]))
            check(f"score map {words[0]}: {p['locator']}",
                  p["kind"] == "square" and f["geometry"]["type"] == "Polygon" and
                  isinstance(p["contacts"], int) and ring[0] == ring[-1] and area > 0 and
                  (min(lons), max(lons), min(lats), max(lats)) == bounds(p["locator"]),
                  repr(f)[:300])
        status, out, err = run(words + ["--format=kml"], work)
        ns = "{http://www.opengis.net/kml/2.2}"
        try:
            marks = list(ET.fromstring(out).iter(ns + "Placemark"))
        except ET.ParseError as e:
            marks = []
            check(f"score map {words[0]}: KML", False, str(e))
        got = {}
        for m in marks:
            data = {d.get("name"): d.text for d in m.iter(ns + "SimpleData")}
            got[(data.get("band"), data.get("locator"))] = int(data.get("contacts", "-1"))
        check(f"score map {words[0]} kml", status == 0 and len(marks) == len(want_map) and
              got == want_map, f"{status} {sorted(got.items())} {err!r}")
    status, out, err = run(["--edi", "--score", "score.edi"], work)
    check("score: the table", status == 0 and b"Points" in out and want["points"].encode() in out,
          repr(out[:200]))

    # --- Options ----------------------------------------------------------
    for words, said in [(["--rule=iaru", "JO40HC"], b"--rule is the scoring of --adif or --edi"),
                        (["--multiplier=2", "JO40HC"], b"--multiplier is the band multiplier of --adif or --edi"),
                        (["--edi", "--rule=nearest"], b"valid values are iaru, truncate"),
                        (["--edi", "--multiplier=0"], b"from 1 to 1000"),
                        (["--edi", "--multiplier=1001"], b"from 1 to 1000"),
                        (["--edi", "--earth=wgs84"], b"IARU sphere"),
                        (["--edi", "--units=mi"], b"in km"),
                        (["--edi", "--adif"], b"do not go together"),
                        (["--edi", "--format=table"], b"not the table"),
                        (["--edi", "--from=JO"], b"4 characters or more"),
                        (["--edi=check", "--format=csv"], b"--edi=check names what differs"),
                        (["--edi=check", "--format=json", "x.edi"], b"--format and --score"),
                        (["--edi=check", "--score"], b"--edi=check names what differs"),
                        (["--edi=check", "--score", "--format=kml"], b"answer the log instead"),
                        (["--edi=twice"], b"fill, replace, check"),
                        (["--score", "JO40HC"], b"--score is the score of a log of --adif or --edi"),
                        (["--adif", "--rule=round"], b"--adif with --score"),
                        (["--adif", "--score", "--features=square"], b"for --format=geojson or kml"),
                        (["--edi", "--score", "--format=kml", "--features=centre"],
                         b"it draws square"),
                        (["--adif", "--score", "--units=mi"], b"--score measures in km"),
                        (["--adif", "--score", "--earth=wgs84"], b"--score measures in km")]:
        status, out, err = run(words, work)
        check(f"{words}: refused", status == 2 and said in err and out == b"", repr(err))
finally:
    shutil.rmtree(work, ignore_errors=True)

for f in failures[:40]:
    print(f)
print(f"{len(failures)} failures" if failures else "every EDI check passed")
sys.exit(1 if failures else 0)
