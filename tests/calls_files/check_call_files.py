#!/usr/bin/env python3
"""Reads the call files under a folder with outside readers: every XML file must be
well-formed for xmllint, every HTML file must parse without a complaint from xmllint's
HTML parser, and every text file must be a tab-separated table with CR LF line ends.
Where a name exists in all three formats, the three must hold the same table: the HTML
parser's rows equal the text rows, and the XML records equal the text rows behind the
header (a "path" element standing for the folder line)."""
import csv
import io
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

MIN_TRIPLES = 6
failures = []


def fail(path, why):
    failures.append(f"{path}: {why}")


def xmllint(*args):
    result = subprocess.run(["xmllint", *args], capture_output=True)
    return result.returncode, result.stdout, result.stderr.decode("latin-1")


def cells(row):
    return [cell.rstrip(" ") for cell in row]


def read_xml(path):
    code, _, errors = xmllint("--noout", path)
    if code or errors:
        fail(path, f"xmllint: {errors.strip() or code}")
        return None
    root = ET.parse(path).getroot()
    if root.tag not in ("calls", "callclasses"):
        fail(path, f"root {root.tag}")
    folder = root.find("path")
    records = [cells(child.text or "" for child in record) for record in root.findall("record")]
    return (folder.text or "" if folder is not None else None, records)


def read_html(path):
    code, _, errors = xmllint("--html", "--noout", path)
    if code or errors:
        fail(path, f"xmllint --html: {errors.strip() or code}")
        return None
    code, count, errors = xmllint("--html", "--xpath", "count(//table/tr)", path)
    code, xhtml, errors = xmllint("--html", "--xmlout", path)
    if code or errors:
        fail(path, f"xmllint --html --xmlout: {errors.strip() or code}")
        return None
    root = ET.fromstring(xhtml)
    rows = [cells("".join(td.itertext()) for td in tr.findall("td")) for tr in root.iter("tr")]
    if int(float(count.decode())) != len(rows):
        fail(path, f"xpath counts {count.decode()} rows, the tree {len(rows)}")
    return rows


def read_text(path):
    data = open(path, "rb").read()
    if data and (not data.endswith(b"\r\n") or data.count(b"\n") != data.count(b"\r\n")):
        fail(path, "lines do not all end in CR LF")
    reader = csv.reader(io.StringIO(data.decode("latin-1"), newline=""), delimiter="\t", quoting=csv.QUOTE_NONE)
    return [cells(row) for row in reader]


def main(folder):
    tables = {}
    for base, _, names in os.walk(folder):
        for name in names:
            stem, extension = os.path.splitext(os.path.join(base, name))
            reader = {".xml": read_xml, ".html": read_html, ".txt": read_text}.get(extension)
            if reader:
                tables.setdefault(stem, {})[extension] = reader(stem + extension)
    triples = 0
    for stem, formats in sorted(tables.items()):
        if len(formats) != 3 or None in formats.values():
            continue
        triples += 1
        text, html, xml = formats[".txt"], formats[".html"], formats[".xml"]
        if html != text:
            fail(stem, f"HTML rows {html[:3]} differ from text rows {text[:3]}")
        xml_folder, records = xml
        data = text[1:]
        if xml_folder is not None:
            if not text or text[0] != [xml_folder]:
                fail(stem, f"the folder {xml_folder!r} is not the first text line {text[:1]}")
            data = text[2:]
        if records != data:
            fail(stem, f"XML records {records[:2]} differ from text rows {data[:2]}")
        print(f"{stem}: {len(text)} rows alike in text, HTML and XML")
    if triples < MIN_TRIPLES:
        fail(folder, f"{triples} names in all three formats, expected at least {MIN_TRIPLES}")
    print(f"{sum(len(f) for f in tables.values())} files read")
    for line in failures:
        print(line, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
