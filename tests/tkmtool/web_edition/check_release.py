#!/usr/bin/env python3
"""Checks every digest a web edition states against the bytes, and its release.json against the
project's schema. Prints one line per problem and, at the end, how many digests were checked;
exit status 1 when there was a problem.
usage: check_release.py EDITION_DIR SCHEMA ARCHIVE"""
import base64
import hashlib
import json
import os
import re
import sys

import jsonschema

folder, schema_path, archive_path = sys.argv[1:4]
problems = []
checked = 0


def digest(data):
    return hashlib.sha256(data).hexdigest()


def read(name):
    with open(os.path.join(folder, name), "rb") as f:
        return f.read()


def holds(what, stated, data, size=None):
    global checked
    checked += 1
    if digest(data) != stated:
        problems.append(f"{what}: stated {stated}, the bytes give {digest(data)}")
    if size is not None and size != len(data):
        problems.append(f"{what}: stated {size} bytes, holds {len(data)}")


every_file = sorted(os.path.relpath(os.path.join(d, f), folder).replace(os.sep, "/")
                    for d, _, files in os.walk(folder) for f in files)

with open(schema_path) as f:
    schema = json.load(f)
release = json.loads(read("release.json"))
for error in jsonschema.Draft202012Validator(schema).iter_errors(release):
    problems.append("release.json: " + "/".join(map(str, error.path)) + ": " + error.message)

with open(archive_path, "rb") as f:
    archive = f.read()
holds("the original", release["original"]["sha256"], read(release["original"]["file"]), release["original"]["size"])
# The copy is the archive up to the last byte its header and indexes name.
holds("the original against the archive", release["original"]["sha256"], archive[:release["original"]["size"]])
for member in release["members"]:
    part = archive[member["offset"]:member["offset"] + member["length"]]
    if len(part) != member["length"]:
        problems.append(f"{member['kind']} {member['index']}: lies past the archive's end")
    holds(f"{member['kind']} {member['index']}", member["sha256"], part)
if release["module"]:
    holds("the module", release["module"]["sha256"], read(release["module"]["file"]), release["module"]["size"])
listed = [f["file"] for f in release["files"]]
if listed != [f for f in every_file if f not in ("release.json", "service-worker.js")]:
    problems.append("release.json: its files are not the edition's")
for f in release["files"]:
    holds(f["file"], f["sha256"], read(f["file"]), f["size"])

# What F2 saves on each article page, against the record.
exports = {e["article"]: e for e in release["exports"]}
for page in (f for f in every_file if re.fullmatch(r"article-\d+\.html", f)):
    number = int(page[8:-5])
    found = re.search(r'class="hint save" href="data:application/octet-stream;base64,([^"]*)" download="([^"]*)"',
                      read(page).decode())
    if not found:
        if number in exports:
            problems.append(f"{page}: saves nothing, the record says {exports[number]['name']}")
        continue
    if number not in exports:
        problems.append(f"{page}: saves {found.group(2)}, the record has no export")
        continue
    if found.group(2) != exports[number]["name"]:
        problems.append(f"{page}: saves as {found.group(2)}, the record says {exports[number]['name']}")
    holds(page + "'s F2", exports[number]["sha256"], base64.b64decode(found.group(1)), exports[number]["length"])

# The service worker's list, SHA256SUMS and the colophon.
worker = read("service-worker.js").decode()
kept = dict(re.findall(r'^  "([^"]+)": "([0-9a-f]{64})",$', worker, re.M))
if sorted(kept) != [f for f in every_file if f != "service-worker.js"]:
    problems.append("service-worker.js: its files are not the edition's")
for name, stated in kept.items():
    holds("service-worker.js: " + name, stated, read(name))
for line in read("SHA256SUMS").decode().splitlines():
    stated, name = line.split("  ", 1)
    holds("SHA256SUMS: " + name, stated, read(name))
for name, stated in re.findall(r'<li><a href="([^"]+)">[^<]*</a>[^<]*<br><span class="digest">([0-9a-f]{64})</span>',
                               read("colophon.html").decode()):
    holds("colophon: " + name, stated, read(name))

for problem in problems:
    print("problem: " + problem)
print(f"checked {checked} digests")
sys.exit(1 if problems else 0)
