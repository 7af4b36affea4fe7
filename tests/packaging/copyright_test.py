#!/usr/bin/python3
"""debian/copyright is machine-readable (DEP-5) and fits the source tree: every
file git knows is matched by a Files stanza, every pattern matches some file,
every licence named has its text, and that text and the holder are LICENSE's.
Exits 77 (skipped) outside a git work tree. Usage: copyright_test.py SOURCE_DIR
"""
import re
import subprocess
import sys

from debian import copyright

root = sys.argv[1]
listing = subprocess.run(
    ["git", "-C", root, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
    capture_output=True)
if listing.returncode != 0:
    print("SKIP: not a git work tree")
    sys.exit(77)
files = [f for f in listing.stdout.decode().split("\0") if f]
failures = []

with open(f"{root}/debian/copyright", encoding="utf-8") as f:
    try:
        parsed = copyright.Copyright(f, strict=True)
    except Exception as e:  # any parse error is the finding
        print(f"FAIL: debian/copyright does not parse as DEP-5: {e}")
        sys.exit(1)

stanzas = list(parsed.all_files_paragraphs())
uncovered = [f for f in files if parsed.find_files_paragraph(f) is None]
if uncovered:
    failures.append(f"no Files stanza covers {len(uncovered)} files: {uncovered[:10]}")

for stanza in stanzas:
    for pattern in stanza.files:
        matcher = copyright.globs_to_re([pattern])
        if not any(matcher.match(f) for f in files):
            failures.append(f"pattern {pattern!r} matches no file")

texts = {p.license.synopsis: p.license.text for p in parsed.all_license_paragraphs()}
for stanza in stanzas:
    if not stanza.license.text and stanza.license.synopsis not in texts:
        failures.append(f"licence {stanza.license.synopsis!r} of {stanza.files} has no text")

def words(text):
    return " ".join(text.split())

with open(f"{root}/LICENSE", encoding="utf-8") as f:
    licence = f.read()
grant = licence[licence.find("Permission is hereby granted"):]
if words(texts.get("Expat", "")) != words(grant):
    failures.append("the Expat text differs from LICENSE")
holder = re.search(r"^Copyright \(c\) (.+)$", licence, re.M)
main_stanza = parsed.find_files_paragraph("CMakeLists.txt")
if not holder or main_stanza is None or words(main_stanza.copyright) != holder.group(1):
    failures.append("the copyright holder differs from LICENSE's")

for failure in failures:
    print(f"FAIL: {failure}")
if failures:
    sys.exit(1)
print(f"PASS: {len(files)} files, {len(stanzas)} Files stanzas")
