#!/usr/bin/env python3
"""Checks the SDK and plug-in classes against the host compiler's layouts.

Compiles msvc_layout_probe.cpp with clang for i686-pc-windows-msvc (the
Microsoft ABI the host was built with), reads clang's record and virtual
table layout dumps, and compares every field offset and every virtual slot
with the hand-written tables in expected/msvc-x86.txt. Prints one line per
difference, naming the class and the field or slot, and exits 1 on any.

    check_msvc_layout.py [--clang clang++] [--dump FILE] [--save-dump FILE]

--dump reads an existing dump instead of running clang.
"""

import argparse
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def normalize(text):
    """Type or signature text without class/struct/enum keywords or spaces."""
    text = re.sub(r"\b(class|struct|enum|union)\s+", "", text)
    return re.sub(r"\s+", "", text)


# ---- expected tables --------------------------------------------------------

def read_expected(path):
    records, vtables = {}, {}
    current = None
    with open(path, encoding="utf-8") as stream:
        for number, raw in enumerate(stream, 1):
            line = raw.split("#", 1)[0].rstrip()
            if not line.strip():
                continue
            where = "%s:%d" % (path, number)
            words = line.split()
            if not line[0].isspace():
                if words[0] == "record" and len(words) == 3:
                    current = {"size": int(words[2]), "entries": {}, "where": where}
                    records[words[1]] = current
                elif words[0] == "vtable" and len(words) == 2:
                    current = {"slots": {}, "where": where}
                    vtables[words[1]] = current
                else:
                    sys.exit("%s: expected 'record <class> <size>' or 'vtable <class>'" % where)
                continue
            if current is None:
                sys.exit("%s: entry outside a record or vtable" % where)
            number_text, rest = words[0], line.strip()[len(words[0]):].strip()
            if "slots" in current:
                current["slots"][int(number_text)] = rest
            else:
                key, description = entry_key(rest)
                current["entries"][key] = (int(number_text), description)
    return records, vtables


def entry_key(text):
    """(key, description) of a record entry: 'vfptr', 'base X' or a field."""
    if text == "vfptr":
        return "vfptr", "vfptr"
    if text.startswith("base ") or text.startswith("virtual-base "):
        kind, base = text.split()
        return kind + " " + base, kind + " " + base
    type_text, name = text.rsplit(" ", 1)
    return name, normalize(type_text)


# ---- clang's dump -----------------------------------------------------------

LAYOUT_LINE = re.compile(r"^\s*(\d*) \| (.*)$")
BASE_LINE = re.compile(r"^(?:class|struct) (\S+) \((primary base|base|virtual base)\)$")
VFPTR_LINE = re.compile(r"^\((\S+) vftable pointer\)$")
SIZE_LINE = re.compile(r"\[sizeof=(\d+)")
VFTABLE_HEAD = re.compile(r"^VFTable for (.*) \((\d+) entr(?:y|ies)\)\.$")
VFTABLE_LINE = re.compile(r"^\s*(\d+) \| (.*)$")
METHOD = re.compile(r"(\w+::~?\w+)\((.*)\)(\s*\[[^\]]*\])?\s*$")


def parse_dump(text):
    records, vtables = {}, {}
    lines = text.splitlines()
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("*** Dumping AST Record Layout"):
            i = parse_record(lines, i + 1, records)
            continue
        head = VFTABLE_HEAD.match(line)
        if head:
            i = parse_vftable(lines, i + 1, head.group(1), vtables)
            continue
        i += 1
    return records, vtables


def parse_record(lines, i, records):
    first = LAYOUT_LINE.match(lines[i])
    text = first.group(2)
    name = text.split(" ", 1)[1] if " " in text else text
    root = len(text) - len(text.lstrip())
    entries, size = {}, None
    i += 1
    while i < len(lines):
        match = LAYOUT_LINE.match(lines[i])
        if not match:
            break
        offset_text, body = match.groups()
        size_match = SIZE_LINE.search(body)
        if size_match:
            size = int(size_match.group(1))
        indent = len(body) - len(body.lstrip())
        body = body.strip()
        if offset_text and indent == root + 2:
            offset = int(offset_text)
            base = BASE_LINE.match(body)
            vfptr = VFPTR_LINE.match(body)
            if base:
                kind = "virtual-base" if base.group(2) == "virtual base" else "base"
                entries[kind + " " + base.group(1)] = (offset, kind + " " + base.group(1))
            elif vfptr:
                entries["vfptr"] = (offset, "vfptr")
            else:
                type_text, field = body.rsplit(" ", 1)
                entries[field] = (offset, normalize(type_text))
        i += 1
    records.setdefault(name, {"size": size, "entries": entries})
    return i


def parse_vftable(lines, i, path, vtables):
    owner = re.findall(r"'([^']+)'", path)[-1]
    slots = []
    while i < len(lines):
        match = VFTABLE_LINE.match(lines[i])
        if not match:
            break
        slots.append(match.group(2).strip())
        i += 1
    if slots and slots[0].endswith(" RTTI"):
        slots = slots[1:]  # the table pointer points past the RTTI locator
    vtables.setdefault(owner, {})[path] = dict(enumerate(slots))
    return i


def signature(entry):
    """Class::function(parameters) [tag], without the return type."""
    match = METHOD.search(entry)
    if not match:
        return normalize(entry)
    return normalize(match.group(1) + "(" + match.group(2) + ")" + (match.group(3) or ""))


# ---- comparison -------------------------------------------------------------

def compare(expected_records, expected_vtables, records, vtables):
    problems = []
    for name, want in expected_records.items():
        have = records.get(name)
        if have is None:
            problems.append("%s: no record layout in the dump" % name)
            continue
        if have["size"] != want["size"]:
            problems.append("%s: size %s, expected %d" % (name, have["size"], want["size"]))
        for key, (offset, description) in want["entries"].items():
            label = "%s::%s" % (name, key) if " " not in key else "%s %s" % (name, key)
            if key not in have["entries"]:
                problems.append("%s: missing (expected %s at offset %d)" % (label, description, offset))
                continue
            have_offset, have_description = have["entries"][key]
            if have_offset != offset:
                problems.append("%s: at offset %d, expected %d" % (label, have_offset, offset))
            if normalize(have_description) != normalize(description):
                problems.append("%s: type %s, expected %s" % (label, have_description, description))
        for key, (offset, description) in have["entries"].items():
            if key not in want["entries"]:
                problems.append("%s: unexpected %s %s at offset %d" % (name, description, key, offset))

    for name, want in expected_vtables.items():
        tables = vtables.get(name)
        if not tables:
            problems.append("%s: no virtual table in the dump" % name)
            continue
        if len(tables) != 1:
            problems.append("%s: %d virtual tables (%s), expected one"
                            % (name, len(tables), "; ".join(sorted(tables))))
        have = next(iter(tables.values()))
        for slot in sorted(set(want["slots"]) | set(have)):
            expected = want["slots"].get(slot)
            found = have.get(slot)
            if expected is None:
                problems.append("%s slot %d: unexpected %s" % (name, slot, found))
            elif found is None:
                problems.append("%s slot %d: missing, expected %s" % (name, slot, expected))
            elif signature(found) != normalize(expected):
                problems.append("%s slot %d: %s, expected %s" % (name, slot, found, expected))
    return problems


def run_clang(clang, include_dirs):
    command = [
        clang, "--target=i686-pc-windows-msvc", "-std=c++17", "-nostdinc",
        "-isystem", os.path.join(HERE, "msvc-stubs"),
        "-I", os.path.join(ROOT, "code", "_INCLUDE"),
    ] + [flag for folder in include_dirs for flag in ("-I", folder)] + [
        "-I", os.path.join(ROOT, "code", "customs", "cusOmni2"),
        "-Xclang", "-fdump-record-layouts", "-Xclang", "-fdump-vtable-layouts",
        "-S", "-o", os.devnull, os.path.join(HERE, "msvc_layout_probe.cpp"),
    ]
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            universal_newlines=True)
    if result.returncode != 0:
        # The headers' own layout checks failed: the record layouts are in the
        # dump all the same, the virtual tables (laid out by code generation)
        # are not.
        sys.stdout.write(result.stderr)
        print("MSVC layout: clang could not compile the headers for i686-pc-windows-msvc;"
              " comparing the record layouts only")
    return result.stdout, result.returncode == 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--clang", default="clang++")
    parser.add_argument("--expected", default=os.path.join(HERE, "expected", "msvc-x86.txt"))
    parser.add_argument("--dump", help="read this dump instead of running clang")
    parser.add_argument("--save-dump", help="also write clang's dump here")
    parser.add_argument("--include-dir", action="append", default=[],
                        help="a further include folder, e.g. the one holding the generated vekVersion.h")
    args = parser.parse_args()

    compiled = True
    if args.dump:
        with open(args.dump, encoding="utf-8") as stream:
            dump = stream.read()
    else:
        dump, compiled = run_clang(args.clang, args.include_dir)
    if args.save_dump:
        with open(args.save_dump, "w", encoding="utf-8") as stream:
            stream.write(dump)

    expected_records, expected_vtables = read_expected(args.expected)
    records, vtables = parse_dump(dump)
    problems = compare(expected_records, expected_vtables if compiled else {}, records, vtables)
    if not compiled:
        problems.append("the headers do not compile for the host's target")
    for problem in problems:
        print("MSVC layout: " + problem)
    if problems:
        print("MSVC layout: %d difference(s) from %s" % (len(problems), args.expected))
        return 1
    print("MSVC layout: %d records and %d virtual tables match %s"
          % (len(expected_records), len(expected_vtables), os.path.relpath(args.expected, ROOT)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
