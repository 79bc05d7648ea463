#!/usr/bin/env python3
"""Checks the export and import tables of the Microsoft-ABI cusOmni2.dll.

    check_msvc_dll.py --dll DLL [--readobj llvm-readobj] [--undname llvm-undname]
                      [--exports EXPECTED] [--imports ALLOWED --engine-exports DIR]

--exports: every exported name, demangled by llvm-undname, must be a line of
EXPECTED and every line of EXPECTED must be exported; each difference is
printed as "missing: ..." or "unexpected: ...".

--imports: every DLL the image imports from must match an "allow" pattern
of ALLOWED (case-insensitive, * as a wildcard), and what it imports from an
engine DLL must be in that DLL's export list, DIR/<name>.def; each
difference names the DLL and the function.

Prints the table it read either way, and exits 1 on any difference.
"""

import argparse
import fnmatch
import os
import re
import subprocess
import sys


def run(command):
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit("%s failed: %s" % (" ".join(command), result.stderr.strip()))
    return result.stdout


def read_list(path):
    """The lines of a hand-written list, without comments and blank lines."""
    lines = []
    with open(path, encoding="utf-8") as stream:
        for raw in stream:
            line = raw.split("#", 1)[0].strip()
            if line:
                lines.append(line)
    return lines


# ---- exports ----------------------------------------------------------------

def exported_names(readobj, dll):
    return re.findall(r"^\s*Name: (\S+)$", run([readobj, "--coff-exports", dll]), re.M)


def demangle(undname, names):
    """{mangled: readable}; a name that is no C++ name stands for itself."""
    mangled = [name for name in names if name.startswith("?")]
    readable = {name: name for name in names if not name.startswith("?")}
    if mangled:
        result = subprocess.run([undname], input="\n".join(mangled) + "\n",
                                capture_output=True, text=True)
        # llvm-undname echoes each name, then its reading, then a blank line.
        lines = result.stdout.splitlines()
        for index, name in enumerate(mangled):
            text = lines[3 * index + 1] if 3 * index + 1 < len(lines) else ""
            readable[name] = text if text and not text.startswith("error") else name
    return readable


def check_exports(args):
    readable = demangle(args.undname, exported_names(args.readobj, args.dll))
    expected = read_list(args.exports)
    problems = []
    duplicates = sorted({line for line in expected if expected.count(line) > 1})
    problems += ["listed twice in %s: %s" % (args.exports, line) for line in duplicates]
    exported = set(readable.values())
    problems += ["missing: %s" % line for line in expected if line not in exported]
    problems += ["unexpected: %s (%s)" % (text, name)
                 for name, text in sorted(readable.items(), key=lambda item: item[1])
                 if text not in expected]
    print("%s exports %d names" % (args.dll, len(readable)))
    return problems


# ---- imports ----------------------------------------------------------------

def imported(readobj, dll):
    """[(dll, function)] in the order of the import table."""
    entries = []
    current = None
    for line in run([readobj, "--coff-imports", dll]).splitlines():
        match = re.match(r"^\s*Name: (\S+)$", line)
        if match:
            current = match.group(1)
            continue
        match = re.match(r"^\s*Symbol: (\S+) \(\d+\)$", line)
        if match and current:
            entries.append((current, match.group(1)))
    return entries


def def_exports(path):
    """The exported names of a module-definition file."""
    names = []
    in_exports = False
    with open(path, encoding="utf-8") as stream:
        for raw in stream:
            line = raw.split(";", 1)[0].strip()
            if not line:
                continue
            if line.upper() == "EXPORTS":
                in_exports = True
            elif in_exports:
                names.append(line.split()[0])
    return names


def check_imports(args):
    allowed = [line.split(None, 1)[1] for line in read_list(args.imports)
               if line.startswith("allow ")]
    engine = {}
    for entry in sorted(os.listdir(args.engine_exports)):
        if entry.endswith(".def"):
            engine[entry[:-4].lower() + ".dll"] = set(
                def_exports(os.path.join(args.engine_exports, entry)))
    problems = []
    entries = imported(args.readobj, args.dll)
    for dll in dict.fromkeys(dll for dll, _ in entries):
        functions = [function for name, function in entries if name == dll]
        print("%s: %s" % (dll, " ".join(functions)))
        if not any(fnmatch.fnmatch(dll.lower(), pattern.lower()) for pattern in allowed):
            problems += ["unexpected DLL: %s (%s)" % (dll, ", ".join(functions))]
        elif dll.lower() in engine:
            problems += ["%s does not export %s (engine/exports/%s.def)" % (dll, function, dll[:-4])
                         for function in functions if function not in engine[dll.lower()]]
    if not entries:
        problems.append("no import table")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--dll", required=True)
    parser.add_argument("--readobj", default="llvm-readobj")
    parser.add_argument("--undname", default="llvm-undname")
    parser.add_argument("--exports")
    parser.add_argument("--imports")
    parser.add_argument("--engine-exports")
    args = parser.parse_args()
    if not args.exports and not args.imports:
        parser.error("give --exports, --imports or both")
    if args.imports and not args.engine_exports:
        parser.error("--imports needs --engine-exports")

    problems = []
    if args.exports:
        problems += check_exports(args)
    if args.imports:
        problems += check_imports(args)
    for problem in problems:
        print(problem)
    if problems:
        print("%d difference(s)" % len(problems))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
