#!/usr/bin/env python3
"""lumisect-cli's --details, --pdf and --svg read back: the JSON parses and its cut trees
agree with the plans they belong to, pdftotext finds the part numbers and the totals in the
PDF, and every SVG parses and renders with rsvg-convert.

    check-export.py CLI SOURCE WORK
"""
import json
import re
import os
import resource
import shutil
import signal
import struct
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

cli, source, work = sys.argv[1:4]
road = os.path.join(source, "tests", "fixtures", "road-job.txt")
golden = os.path.join(source, "tests", "fixtures", "road-job.json")
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def run(*arguments, expect=0):
    done = subprocess.run([cli, "solve", *arguments], capture_output=True)
    check(done.returncode == expect,
          f"{' '.join(arguments)}: exit {done.returncode}, not {expect}: {done.stderr!r}")
    return done


shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)

# --details: the plain JSON up to its closing brace, byte for byte, then the new keys.
plain = open(golden, "rb").read()
detailed = run(road, "--saw", "4", "--json", "--details").stdout
cut_at = plain.rindex(b"}")
check(detailed[:cut_at] == plain[:cut_at], "--details changes the bytes of the plain JSON")
check(detailed[cut_at:].startswith(b'  , "details": ['), "--details does not start its key there")
document = json.loads(detailed)
check(list(document) == ["mainWidth", "mainHeight", "sawWidth", "parts", "paneCount",
                         "solutionCount", "solutions", "details"], f"keys {list(document)}")
def check_details(document, job):
    """Each plan's cut trees agree with the plan: its panes, parts and cuts."""
    check(len(document["details"]) == len(document["solutions"]),
          f"{job}: one details entry a plan")
    for number, (plan, details) in enumerate(zip(document["solutions"], document["details"]), 1):
        panes = details["panes"]
        check([p["pane"] for p in panes] == list(range(1, document["paneCount"] + 1)),
              f"{job} plan {number}: panes {[p['pane'] for p in panes]}")
        total_cuts = 0
        for pane in panes:
            where = f"{job} plan {number} pane {pane['pane']}"
            cuts = pane["cuts"]
            total_cuts += len(cuts)
            check(pane["cuttable"] and pane["fault"] == "", f"{where}: not cuttable")
            check([c["number"] for c in cuts] == list(range(1, len(cuts) + 1)),
                  f"{where}: numbering")
            check(pane["figures"]["cutCount"] == len(cuts), f"{where}: cutCount")
            check(abs(pane["figures"]["cutLength"] - sum(c["length"] for c in cuts)) < 1e-6,
                  f"{where}: cutLength is not the sum of the cut lengths")
            pieces = pane["pieces"]
            check(pieces[0]["kind"] == "pane", f"{where}: the first piece is not the pane")
            placed = sorted(p["order"] for p in plan["placements"] if p["pane"] == pane["pane"])
            parts = sorted(p["order"] for p in pieces if p["kind"] == "part")
            check(parts == placed, f"{where}: part pieces {parts}, placements {placed}")
            for piece in pieces:
                if piece["kind"] == "part":
                    at = plan["placements"][piece["index"]]
                    check((at["left"], at["top"]) == (piece["left"], piece["top"]),
                          f"{where}: part {piece['order']} is not where its placement is")
            for cut in cuts:
                check(cut["direction"] in ("vertical", "horizontal"), f"{where}: direction")
                check(cut["number"] in pieces[cut["piece"]]["cuts"],
                      f"{where}: cut {cut['number']}")
                check(all(pieces[i]["freedByCut"] == cut["number"] for i in cut["freed"]),
                      f"{where}: cut {cut['number']} frees pieces it did not free")
        check(details["figures"]["cutCount"] == total_cuts,
              f"{job} plan {number}: the plan's cutCount")


check_details(document, "road job")

# A pane that one part fills whole needs no cut: besides the pane, its pieces hold that part,
# freed by no cut, so that the parts of every pane are found as its pieces of kind "part".
filled_job = os.path.join(work, "filled.txt")
with open(filled_job, "w") as job:
    job.write("lumisect definition file\n100 50\n100 50 0\n50 50 0\n")
filled = json.loads(run(filled_job, "--json", "--details").stdout)
check_details(filled, "filled pane")
pieces = filled["details"][0]["panes"][0]["pieces"]
check([(p["kind"], p["index"], p["order"], p["level"], p["freedByCut"]) for p in pieces] ==
      [("pane", 0, 0, 0, 0), ("part", 0, 1, 0, 0)], f"the filled pane's pieces: {pieces}")
check(len(pieces) == 2 and pieces[0]["cuts"] == [] and
      [pieces[1][side] for side in ("left", "top", "right", "bottom")] == [0, 0, 100, 50],
      f"the filled pane's pieces: {pieces}")

# --pdf: a page a pane, then the part table and the totals, as text pdftotext reads back.
best = document["details"][0]["figures"]
pdf = os.path.join(work, "plan.pdf")
run(road, "--saw", "4", "--pdf", pdf)
info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
check(re.search(r"^Pages:\s+3$", info, re.M) is not None, f"the PDF is not three pages:\n{info}")
pages = []
for page in (1, 2, 3):
    pages.append(subprocess.run(["pdftotext", "-layout", "-f", str(page), "-l", str(page),
                                 pdf, "-"], capture_output=True, text=True).stdout)
check("Pane 1 of 2: 3210 x 2250" in pages[0] and "Pane 2 of 2" in pages[1], "pane titles")
for part in document["parts"]:
    pane = next(p["pane"] for p in document["solutions"][0]["placements"]
                if p["order"] == part["order"])
    words = pages[pane - 1].split()
    check(str(part["order"]) in words, f"part {part['order']} is not drawn on pane {pane}")
table = pages[2]
rows = [line.split() for line in table.splitlines()]
for part in document["parts"]:
    check(any(row[:3] == [str(part["order"]), f"{part['width']:g}", f"{part['height']:g}"]
              for row in rows if row), f"the part table has no row for part {part['order']}")
for text in ("Totals", f"{best['yieldPercent']:.1f}%", f"{best['cutCount']}, "
             f"{best['cutLength']:g} long", f"{best['paneArea']:.12g}",
             f"{best['partsArea']:.12g}", f"{best['largestScrap']:.12g}"):
    check(text in table, f"the totals do not show {text!r}:\n{table}")

# --fractional: the same drawing with fractional-inch sizes.
run(road, "--saw", "4", "--fractional", "--pdf", pdf)
table = subprocess.run(["pdftotext", "-layout", "-f", "3", "-l", "3", pdf, "-"],
                       capture_output=True, text=True).stdout
check('330" 1/2' in table, "--fractional does not show 330.5 as 330\" 1/2")

# --svg: one file a pane, each well-formed SVG that rsvg-convert renders at its size.
folder = os.path.join(work, "svg", "made")
run(road, "--saw", "4", "--svg", folder)
check(sorted(os.listdir(folder)) == ["pane-1.svg", "pane-2.svg"], f"{os.listdir(folder)}")
for name in sorted(os.listdir(folder)):
    path = os.path.join(folder, name)
    root = ElementTree.parse(path).getroot()
    check(root.tag == "{http://www.w3.org/2000/svg}svg", f"{name}: root {root.tag}")
    png = path + ".png"
    rendered = subprocess.run(["rsvg-convert", path, "-o", png], capture_output=True)
    if check(rendered.returncode == 0, f"rsvg-convert {name}: {rendered.stderr!r}"):
        with open(png, "rb") as image:
            header = image.read(24)
        width, height = struct.unpack(">II", header[16:24])
        # A landscape A4 page, at whatever resolution rsvg-convert takes.
        check(header[:8] == b"\x89PNG\r\n\x1a\n" and height > 0 and
              abs(width / height - 841.89 / 595.28) < 0.01, f"{name} renders {width} x {height}")

# A file that cannot be written: a message, exit 6, and nothing on stdout.
failed = run(road, "--pdf", os.path.join(work, "no", "such", "folder", "plan.pdf"), expect=6)
check(failed.stdout == b"" and b"cannot write" in failed.stderr, f"{failed.stderr!r}")



def run_limited(*arguments, limit=4096):
    """A run whose files cannot grow past `limit` bytes, as on a disk that is full: the size
    limit holds for every user, root too, and with SIGXFSZ ignored a write beyond it fails
    (EFBIG) instead of ending the process."""
    def limited():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return subprocess.run([cli, "solve", *arguments], capture_output=True, preexec_fn=limited)


def one_line_error(done, expected, where):
    check(done.returncode == 6, f"{where}: exit {done.returncode}, not 6: {done.stderr!r}")
    check(done.stdout == b"", f"{where}: prints {done.stdout[:80]!r}")
    check(done.stderr.startswith(b"lumisect-cli: " + expected.encode()) and
          done.stderr.count(b"\n") == 1 and done.stderr.endswith(b"\n"),
          f"{where}: {done.stderr!r}")


def listing(folder):
    return {name: open(os.path.join(folder, name), "rb").read()
            for name in sorted(os.listdir(folder))}


# A device that is always full is written directly (it cannot take a file's place), and the
# failed write is an error.
one_line_error(run(road, "--pdf", "/dev/full", expect=6), "cannot write /dev/full: ",
               "--pdf /dev/full")

# A file system that is full: the PDF and the SVG files are written under names of their own
# and take their places only when whole, so the folder keeps what it had.
full = os.path.join(work, "full")
os.makedirs(full)
with open(os.path.join(full, "plan.pdf"), "wb") as earlier:
    earlier.write(b"the earlier plan")
before = listing(full)
one_line_error(run_limited(road, "--saw", "4", "--pdf", os.path.join(full, "plan.pdf")),
               f"cannot write {os.path.join(full, 'plan.pdf')}: ", "--pdf on a full disk")
check(listing(full) == before, f"--pdf on a full disk leaves {sorted(os.listdir(full))}")
one_line_error(run_limited(road, "--saw", "4", "--pdf", os.path.join(full, "new.pdf")),
               f"cannot write {os.path.join(full, 'new.pdf')}: ", "a new --pdf on a full disk")
check(listing(full) == before, f"a new --pdf on a full disk leaves {sorted(os.listdir(full))}")
svg_full = os.path.join(full, "svg")
run(road, "--saw", "4", "--svg", svg_full)
before = listing(svg_full)
one_line_error(run_limited(road, "--saw", "4", "--svg", svg_full),
               f"cannot write {os.path.join(svg_full, 'pane-1.svg')}: ", "--svg on a full disk")
check(listing(svg_full) == before, f"--svg on a full disk leaves {sorted(os.listdir(svg_full))}")
# Whole files within the limit are written; one beyond it fails.
small = run_limited(road, "--saw", "4", "--svg", svg_full, limit=10 ** 7)
check(small.returncode == 0, f"--svg within the limit: {small.stderr!r}")

# An earlier, larger plan's pane-N.svg files go; other files in the folder stay.
stale = os.path.join(work, "svg", "stale")
os.makedirs(stale)
for name in ("pane-3.svg", "pane-71.svg", "pane-03.svg", "pane-x.svg", "notes.txt"):
    with open(os.path.join(stale, name), "wb") as kept:
        kept.write(b"earlier")
run(road, "--saw", "4", "--svg", stale)
check(sorted(os.listdir(stale)) == ["notes.txt", "pane-03.svg", "pane-1.svg", "pane-2.svg",
                                    "pane-x.svg"], f"--svg leaves {sorted(os.listdir(stale))}")

# A folder inside a file cannot be made, whoever runs it.
inside = os.path.join(road, "svg")
one_line_error(run(road, "--svg", inside, expect=6), f"cannot make the folder {inside}: ",
               "--svg under a file")
one_line_error(run(road, "--pdf", os.path.join(road, "plan.pdf"), expect=6),
               f"cannot write {os.path.join(road, 'plan.pdf')}: ", "--pdf under a file")

for failure in failures:
    print("FAILED:", failure)
sys.exit(1 if failures else 0)
