#!/usr/bin/env python3
"""Prints a 120-part job through the result dialog's print buttons on the default printer,
a queue that makes PDFs, and checks the PDFs it makes: the page count (the pane pages, the
pages the panes' cut lists need of their own, and three table pages of 50, 50 and 20 rows
under their header, the plan's totals under the last or on a page of their own), the drawing
spanning the page width less the margins, crossed scraps and plain parts, the labels and table
texts in the display format (decimal and fractional), and every pane's figures and cut table
printed outside its drawing whatever the Show cuts box says.

    check_printout.py --runner tools/wine-run --driver print_driver.exe
                      --job FILE --pdf-dir DIR --work DIR

--pdf-dir is where the queue's PDFs land. Without a reachable cupsd with a default queue
(CUPS_SERVER names the one to ask, as for wine) the test is skipped (exit 77), unless
LUMISECT_REQUIRE_PRINTER=1 says that it must run; tools/test starts a scheduler of its own
with such a queue, whose PDFs land in --pdf-dir, exports CUPS_SERVER and sets that.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import time

SKIP = 77
DARK = 160   # a grey level below this is ink
LIGHT = 230  # a grey level above this is paper


class CheckFailed(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise CheckFailed(message)


def run(args, **kwargs):
    return subprocess.run(args, check=False, capture_output=True, text=True, **kwargs)


def printer_ready():
    scheduler = run(["lpstat", "-r"])
    default = run(["lpstat", "-d"])
    return (scheduler.returncode == 0 and "not running" not in scheduler.stdout
            and "system default destination:" in default.stdout)


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Report:
    """What print_driver says the pages must show."""

    def __init__(self, text):
        self.boxes = []
        self.panes = {}  # pane number -> {"scraps": [rect], "parts": [(rect, labels)]}
        self.rows = []
        self.device = None
        pane = None
        for line in text.splitlines():
            kind, _, rest = line.partition(" ")
            if kind == "device" and rest != "none":
                values = [int(v) for v in rest.split()]
                self.device = dict(zip(["hr", "vr", "offx", "offy", "dpix", "dpiy"], values))
            elif kind == "job":
                fields = rest.split()
                self.main_width, self.main_height = float(fields[0]), float(fields[1])
                self.part_count, self.scale = int(fields[2]), float(fields[3])
            elif kind == "pane":
                pane = self.panes.setdefault(int(rest), {"scraps": [], "parts": []})
            elif kind == "scrap":
                pane["scraps"].append([int(v) for v in rest.split()])
            elif kind == "part":
                fields = rest.split("\t")
                pane["parts"].append(([int(v) for v in fields[0].split()], fields[1:]))
            elif kind == "row":
                self.rows.append(rest.split("\t"))
            elif kind == "box":
                self.boxes.append(rest)


class Printout:
    def __init__(self, path, report):
        self.path = path
        self.report = report
        info = run(["pdfinfo", path]).stdout
        self.pages = int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))
        title = re.search(r"^Title:\s+(.*)$", info, re.M)
        self.title = title.group(1).strip() if title else ""

    def lines(self, page):
        """The page's non-empty lines, words single spaced."""
        return [words(line) for line in self.text(page, layout=True).splitlines() if line.strip()]

    def word_boxes(self, page):
        """(word, left, top, right, bottom) of every word, in device units."""
        html = run(["pdftotext", "-bbox", "-f", str(page), "-l", str(page), self.path, "-"]).stdout
        unit = self.report.device["dpix"] / 72
        offx, offy = self.report.device["offx"], self.report.device["offy"]
        boxes = []
        for match in re.finditer(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" '
                                 r'yMax="([\d.]+)">([^<]*)</word>', html):
            l, t, r, b = (float(v) * unit for v in match.groups()[:4])
            boxes.append((match.group(5), l - offx, t - offy, r - offx, b - offy))
        return boxes

    def sections(self, work):
        """The pages sorted by what opens them: pane drawings (a pane's outline at the
        margin's corner), cut lists on pages of their own (opening with a pane's figures or
        the cut table's header), part table pages (opening with its header) and a page of the
        plan's totals alone."""
        found = {"pane": [], "cuts": [], "table": [], "totals": []}
        for page in range(1, self.pages + 1):
            lines = self.lines(page)
            first = lines[0] if lines else ""
            if first == "Order Width Height":
                found["table"].append(page)
            elif first.startswith("The plan, "):
                found["totals"].append(page)
            elif ((re.match(r"Pane \d+: ", first)
                   or first.startswith("Cut Level Direction Position Length"))
                  and self.image(page, work).darkest_near(20, 20, 2) >= DARK):
                found["cuts"].append(page)
            else:
                found["pane"].append(page)
        return found

    def text(self, page, layout=False):
        args = ["pdftotext", "-f", str(page), "-l", str(page)]
        if layout:
            args.append("-layout")
        return run(args + [self.path, "-"]).stdout

    def image(self, page, work):
        """The page in grey levels at the printer's resolution: one pixel a device unit."""
        prefix = os.path.join(work, "page")
        dpi = self.report.device["dpix"]
        subprocess.run(["pdftoppm", "-gray", "-r", str(dpi), "-f", str(page), "-l", str(page),
                        "-singlefile", self.path, prefix], check=True)
        return Image(prefix + ".pgm", self.report.device)


class Image:
    def __init__(self, path, device):
        with open(path, "rb") as f:
            data = f.read()
        match = re.match(rb"P5\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
        self.width, self.height = int(match.group(1)), int(match.group(2))
        self.pixels = data[match.end():]
        # Device coordinates start at the printable area's corner.
        self.offx, self.offy = device["offx"], device["offy"]

    def at(self, x, y):
        x += self.offx
        y += self.offy
        if 0 <= x < self.width and 0 <= y < self.height:
            return self.pixels[y * self.width + x]
        return 255

    def darkest_near(self, x, y, reach):
        return min(self.at(x + dx, y + dy)
                   for dx in range(-reach, reach + 1) for dy in range(-reach, reach + 1))

    def ink_box(self, above=None):
        """left, top, right, bottom (inclusive) of the ink, in device units; with above, of
        the ink in the rows above that y only."""
        ink = bytes(1 if v < DARK else 0 for v in range(256))
        left = top = None
        right = bottom = -1
        rows = self.height if above is None else max(0, min(self.height, above + self.offy))
        for y in range(rows):
            row = self.pixels[y * self.width:(y + 1) * self.width].translate(ink)
            first = row.find(1)
            if first < 0:
                continue
            last = row.rfind(1)
            top = y if top is None else top
            bottom = y
            left = first if left is None else min(left, first)
            right = max(right, last)
        expect(top is not None, "the page holds no ink")
        return left - self.offx, top - self.offy, right - self.offx, bottom - self.offy


def print_job(args, name, options):
    """Runs print_driver with the options, waits for the PDF and returns it."""
    for entry in os.listdir(args.pdf_dir):
        if entry.endswith(".pdf"):
            os.remove(os.path.join(args.pdf_dir, entry))
    result = run([args.runner, args.driver, windows_path(args.job), "--saw", "10"] + options,
                 stdin=subprocess.DEVNULL, timeout=300)
    expect(result.returncode == 0,
           f"{name}: print_driver exited {result.returncode}\n{result.stdout}{result.stderr}")
    report = Report(result.stdout)
    expect(not report.boxes, f"{name}: message boxes: {report.boxes}")
    expect(report.device is not None, f"{name}: no default printer in wine")

    # The PDF appears some seconds after the job has left the program.
    deadline = time.monotonic() + 90
    found = None
    while time.monotonic() < deadline:
        queued = run(["lpstat", "-o"]).stdout.strip()
        pdfs = [e for e in os.listdir(args.pdf_dir) if e.endswith(".pdf")]
        if not queued and len(pdfs) == 1:
            path = os.path.join(args.pdf_dir, pdfs[0])
            size = os.path.getsize(path)
            time.sleep(0.3)
            if size > 0 and size == os.path.getsize(path):
                found = path
                break
        time.sleep(0.2)
    expect(found is not None, f"{name}: no PDF in {args.pdf_dir} within 90 s")
    kept = os.path.join(args.work, name + ".pdf")
    shutil.move(found, kept)
    return Printout(kept, report)


def words(text):
    return " ".join(text.split())


def check_pages(printout, panes, work, name):
    """The pane pages, one a pane and in order, each pane's figures once, and the table's
    three pages and the plan's totals after them; returns the pane pages."""
    found = printout.sections(work)
    expect(len(found["pane"]) == len(panes),
           f"{name}: {len(found['pane'])} pane drawing pages for {len(panes)} panes: {found}")
    expect(found["pane"][0] == 1, f"{name}: the printout does not open with a pane: {found}")
    pane_text = " ".join(printout.text(page) for page in range(1, found["table"][0]
                                                                if found["table"] else
                                                                printout.pages + 1))
    for pane in panes:
        expect(words(pane_text).count(f"Pane {pane}: Yield") == 1,
               f"{name}: pane {pane}'s figures are not printed once")
    return found


def check_table(printout, first_page, name):
    """Three pages of 50, 50 and 20 rows, each under the header and its rule, and the plan's
    totals under the last row or on the page after."""
    report = printout.report
    expected = [words(" ".join(row)) for row in report.rows]
    expect(len(expected) == 120, f"{name}: the report lists {len(expected)} rows, not 120")
    seen = []
    for number, count in enumerate([50, 50, 20]):
        page = first_page + number
        lines = [words(line) for line in printout.text(page, layout=True).splitlines()]
        lines = [line for line in lines if line]
        expect(lines and lines[0] == "Order Width Height",
               f"{name}: table page {page} does not open with the header: {lines[:2]}")
        rows = lines[1:]
        if number == 2:
            totals = [n for n, line in enumerate(rows) if line.startswith("The plan, ")]
            if totals:
                expect(rows[totals[0] + 1:] and rows[totals[0] + 1].startswith("Waste "),
                       f"{name}: the plan's totals lack their waste line: {rows[-3:]}")
                rows = rows[:totals[0]]
            else:
                after = printout.lines(page + 1) if page < printout.pages else []
                expect(after and after[0].startswith("The plan, "),
                       f"{name}: no plan totals after the part table")
        expect(len(rows) == count, f"{name}: table page {page} has {len(rows)} rows, not {count}")
        seen += rows
    expect(seen == expected, f"{name}: the table's rows differ from the part list: "
           + str([(s, e) for s, e in zip(seen, expected) if s != e][:3]))


def check_pane_labels(printout, page, pane, name):
    text = words(printout.text(page))
    for _, labels in pane["parts"]:
        for label in labels:
            expect(words(label) in text, f"{name}: page {page} lacks the label {label!r}")


def check_decimal_each(args):
    name = "each-pane-decimal"
    printout = print_job(args, name, ["--each", "--partlist", "--dimension"])
    report = printout.report
    panes = sorted(report.panes)
    expect(printout.title == "Optimized Cutting", f"{name}: document title {printout.title!r}")
    found = check_pages(printout, panes, args.work, name)
    expect(len(found["table"]) == 3 and printout.pages == len(panes) + len(found["cuts"]) + 3
           + len(found["totals"]), f"{name}: {printout.pages} pages, not {len(panes)} panes, "
           f"the cut lists' own pages and 3 table pages: {found}")
    for page, pane in zip(found["pane"], panes):
        check_pane_labels(printout, page, report.panes[pane], name)
    text = " ".join(printout.text(page) for page in found["pane"] + found["cuts"])
    expect("290.5" in text and "190.25" in text and '"' not in text,
           f"{name}: decimal labels expected on the pane pages: {words(text)[:80]}")
    check_table(printout, found["table"][0], name)
    expect(any("290.5" in row[1] for row in report.rows), f"{name}: no decimal width")


def check_fractional_this_pane(args):
    name = "this-pane-fractional"
    printout = print_job(args, name, ["--pane", "4", "--partlist", "--dimension", "--fractional"])
    found = check_pages(printout, [4], args.work, name)
    expect(len(found["table"]) == 3 and printout.pages == 1 + len(found["cuts"]) + 3
           + len(found["totals"]), f"{name}: {printout.pages} pages, not one pane, its cut "
           f"list's own pages and 3 table pages: {found}")
    check_pane_labels(printout, 1, printout.report.panes[4], name)
    text = words(printout.text(1))
    expect('290" 1/2' in text and '190" 1/4' in text and "290.5" not in text,
           f"{name}: fractional labels expected: {text[:80]}")
    check_table(printout, found["table"][0], name)
    expect(printout.report.rows[0][1:] == ['290" 1/2', '190" 1/4'],
           f"{name}: first row {printout.report.rows[0]}")


def check_plain_pane(args):
    name = "this-pane-plain"
    printout = print_job(args, name, ["--pane", "4", "--no-order"])
    report = printout.report
    found = check_pages(printout, [4], args.work, name)
    expect(printout.pages == 1 + len(found["cuts"]),
           f"{name}: {printout.pages} pages, not the pane and its cut list's own: {found}")
    image = printout.image(1, args.work)
    hr = report.device["hr"]
    expect(hr < report.device["vr"], f"{name}: the page is not portrait: {report.device}")

    # No label in the drawing: its only texts are the numbers of the cuts, each once, that
    # the cut table below it (and on pages of its own) lists.
    expected_bottom = int(report.main_height * report.scale + 20)
    boxes = printout.word_boxes(1)
    inside = [b for b in boxes if b[2] < expected_bottom + 3 and b[1] < hr - 20]
    listed = " ".join(printout.text(page, layout=True) for page in range(1, printout.pages + 1))
    cuts = re.findall(r"^\s*(\d+)\s+\d+\s+(?:Vertical|Horizontal)\s", listed, re.MULTILINE)
    expect(cuts and sorted(b[0] for b in inside) == sorted(cuts),
           f"{name}: the drawing's texts are not the numbers of its cuts {cuts}: {inside[:5]}")
    # After the cut numbers, the pane's figures.
    text = re.sub(r"^(\d+ )+", "", words(printout.text(1)))
    expect(not boxes or text.startswith("Pane 4: "),
           f"{name}: unexpected text on the pane page: {text[:80]}")
    text = " ".join(printout.text(page) for page in range(1, printout.pages + 1))
    expect("Pane 4: Yield" in text and "Direction" in text,
           f"{name}: the pane's figures and cut table are not printed: {words(text)[:80]}")

    # A pane three times as wide as high fills the width: from the margin to HR - 20.
    first_word = min((b[2] for b in boxes if b not in inside), default=None)
    left, top, right, bottom = image.ink_box(
        None if first_word is None else int(first_word) - 2)
    expect(abs(left - 20) <= 2 and abs(top - 20) <= 2,
           f"{name}: the drawing starts at ({left}, {top}), not (20, 20)")
    expect(abs(right - (hr - 20)) <= 3,
           f"{name}: the drawing ends at x {right}; the page is {hr} wide, less 2 x 20")
    expect(abs(bottom - expected_bottom) <= 3,
           f"{name}: the drawing ends at y {bottom}, not {expected_bottom}: proportions lost")

    pane = report.panes[4]
    expect(pane["scraps"], f"{name}: pane 4 has no scrap to look at")
    for l, t, r, b in pane["scraps"]:
        for step in range(1, 10):
            f = step / 10
            for x, y in ((l + f * (r - l), t + f * (b - t)), (r - f * (r - l), t + f * (b - t))):
                expect(image.darkest_near(int(x), int(y), 3) < DARK,
                       f"{name}: scrap {l, t, r, b} is not crossed at ({int(x)}, {int(y)})")
    for (l, t, r, b), _ in pane["parts"]:
        for f in (0.3, 0.5, 0.7):
            x, y = int(l + f * (r - l)), int(t + f * (b - t))
            expect(image.darkest_near(x, y, 2) > LIGHT,
                   f"{name}: part {l, t, r, b} has ink inside at ({x}, {y})")
        expect(image.darkest_near(l, (t + b) // 2, 2) < DARK,
               f"{name}: part {l, t, r, b} has no outline on its left")


def check_cuts_this_pane(args):
    name = "this-pane-cuts"
    # Show cuts left unticked: the printout has them all the same.
    printout = print_job(args, name, ["--pane", "1"])
    expect(printout.pages >= 1, f"{name}: no page")
    text = " ".join(printout.text(page) for page in range(1, printout.pages + 1))
    found = words(text)
    for heading in ("Cut", "Level", "Direction", "Position", "Length"):
        expect(heading in found, f"{name}: the cut table lacks its heading {heading!r}: {found[:80]}")
    expect("Pane 1:" in text and "Yield" in found and "cuts," in found,
           f"{name}: the pane's figures are not printed: {found[:80]}")


def main():
    parser = argparse.ArgumentParser()
    for option in ("--runner", "--driver", "--job", "--pdf-dir", "--work"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()

    if not printer_ready():
        message = "no cupsd with a default queue (tools/test windows starts one)"
        if os.environ.get("LUMISECT_REQUIRE_PRINTER") == "1":
            print("check_printout: " + message, file=sys.stderr)
            return 1
        print("check_printout: skipped: " + message)
        return SKIP
    os.makedirs(args.work, exist_ok=True)
    os.makedirs(args.pdf_dir, exist_ok=True)
    failed = 0
    for check in (check_decimal_each, check_fractional_this_pane, check_plain_pane,
                  check_cuts_this_pane):
        started = time.monotonic()
        try:
            check(args)
            print(f"{check.__name__}: ok in {time.monotonic() - started:.1f} s")
        except (CheckFailed, subprocess.SubprocessError) as error:
            failed += 1
            print(f"{check.__name__}: FAILED: {error}", file=sys.stderr)
    print(f"PDFs kept in {args.work}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
