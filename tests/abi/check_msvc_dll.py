#!/usr/bin/env python3
"""Checks the export and import tables of the Microsoft-ABI cusOmni2.dll.

    check_msvc_dll.py --dll DLL [--readobj llvm-readobj] [--undname llvm-undname]
                      [--exports EXPECTED] [--vtables EXPECTED]
                      [--imports ALLOWED --engine-exports DIR]

--exports: every exported name, demangled by llvm-undname, must be a line of
EXPECTED and every line of EXPECTED must be exported; each difference is
printed as "missing: ..." or "unexpected: ...".

--vtables: every virtual table the DLL exports (??_7Class@@6B@) holds, slot
by slot, the function that the "vtable" tables of EXPECTED (the layout
check's msvc-x86.txt) name, read from the image itself: a slot's address is
an exported member, an import thunk (jmp through the import address table)
or, for slot 0, the class's scalar deleting destructor, which has no name.

--imports: every DLL the image imports from must match an "allow" pattern
of ALLOWED (case-insensitive, * as a wildcard), and what it imports from an
engine DLL must be in that DLL's export list, DIR/<name>.def; each
difference names the DLL and the function.

--objects OBJ...: no object of the SDK or of cusOmni2 has a static
initializer (.CRT$XC*, .CRT$XI*) or thread-local data (.tls): the DLL needs
no start-up work. The SDK's entry point (vekPlugin/DllStartUp.cpp) would run
initializers, as an author's plug-in may need, but nothing sets up
thread-local data, and the engine's DLL keeps to what it needed before.

Prints the table it read either way, and exits 1 on any difference.
"""

import argparse
import fnmatch
import os
import re
import struct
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

def exports_by_name(readobj, dll):
    """{name: RVA} of the export table."""
    text = run([readobj, "--coff-exports", dll])
    return {name: int(rva, 16)
            for name, rva in re.findall(r"Name: (\S+)\n\s*RVA: (0x[0-9A-Fa-f]+)", text)}


def exported_names(readobj, dll):
    return list(exports_by_name(readobj, dll))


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

# ---- virtual tables ---------------------------------------------------------

class Image:
    """The bytes of a PE image, read by relative virtual address."""

    def __init__(self, path):
        with open(path, "rb") as stream:
            self.data = stream.read()
        header = struct.unpack_from("<I", self.data, 0x3C)[0]
        sections, optional_size = struct.unpack_from("<xxHxxxxxxxxxxxxH", self.data, header + 4)
        optional = header + 24
        self.base = struct.unpack_from("<I", self.data, optional + 28)[0]
        self.sections = []
        for index in range(sections):
            entry = optional + optional_size + 40 * index
            size, rva, raw_size, raw = struct.unpack_from("<IIII", self.data, entry + 8)
            self.sections.append((rva, max(size, raw_size), raw))

    def read(self, rva, size):
        for start, length, raw in self.sections:
            if start <= rva and rva + size <= start + length:
                return self.data[raw + rva - start:raw + rva - start + size]
        return None

    def word(self, rva):
        data = self.read(rva, 4)
        return struct.unpack("<I", data)[0] if data else None


def import_slots(readobj, dll):
    """{RVA of an import address table entry: imported name}."""
    slots = {}
    table = None
    for line in run([readobj, "--coff-imports", dll]).splitlines():
        match = re.match(r"^\s*ImportAddressTableRVA: (0x[0-9A-Fa-f]+)$", line)
        if match:
            table = int(match.group(1), 16)
            continue
        match = re.match(r"^\s*Symbol: (\S+) \(\d+\)$", line)
        if match and table is not None:
            slots[table] = match.group(1)
            table += 4
    return slots


def read_vtables(path):
    """{class: {slot: text}} from the "vtable" tables of the layout check."""
    vtables = {}
    current = None
    with open(path, encoding="utf-8") as stream:
        for raw in stream:
            line = raw.split("#", 1)[0].rstrip()
            if not line.strip():
                continue
            if not line[0].isspace():
                words = line.split()
                current = vtables.setdefault(words[1], {}) if words[0] == "vtable" else None
            elif current is not None:
                slot, text = line.strip().split(" ", 1)
                current[int(slot)] = text
    return vtables


def signature(text):
    """Class::function(parameters) of a demangled name or a table entry,
    spelled alike: no keywords, blanks or qualifiers, fixed-width names."""
    match = re.search(r"([\w:~]+::~?\w+)\((.*)\)", text)
    if not match:
        return text
    parameters = re.sub(r"\b(class|struct|enum)\s+", "", match.group(2))
    parameters = parameters.replace("unsigned int", "uint32_t").replace("_iobuf", "FILE")
    parameters = re.sub(r"\s+", "", parameters)
    return "%s(%s)" % (match.group(1), "" if parameters == "void" else parameters)


def check_vtables(args):
    image = Image(args.dll)
    exports = exports_by_name(args.readobj, args.dll)
    readable = demangle(args.undname, list(exports))
    # Identical functions may be folded into one address.
    by_address = {}
    for name, rva in exports.items():
        by_address.setdefault(rva, []).append(readable[name])
    imports = import_slots(args.readobj, args.dll)
    imports_readable = demangle(args.undname, list(imports.values()))
    problems = []
    for cls, slots in sorted(read_vtables(args.vtables).items()):
        table = exports.get("??_7%s@@6B@" % cls)
        if table is None:
            problems.append("%s: no exported virtual table" % cls)
            continue
        for slot in range(max(slots) + 1):
            expected = slots.get(slot, "(none)")
            address = image.word(table + 4 * slot)
            rva = address - image.base if address is not None else None
            found = by_address.get(rva, [])
            if not found and rva is not None:
                code = image.read(rva, 6)
                if code and code[:2] == b"\xff\x25":  # jmp dword ptr [import address table]
                    name = imports.get(struct.unpack("<I", code[2:])[0] - image.base)
                    found = [imports_readable.get(name, name)]
            want = signature(expected.replace(" [scalar deleting]", ""))
            if not found:
                if slot == 0 and expected.endswith("[scalar deleting]"):
                    continue
                problems.append("%s slot %d: %s, expected %s" % (cls, slot, "an unnamed function"
                                                                 if rva is not None else "no entry", expected))
            elif want not in [signature(text) for text in found]:
                problems.append("%s slot %d: %s, expected %s"
                                % (cls, slot, " or ".join(signature(text) for text in found), expected))
        print("%s: %d slots" % (cls, max(slots) + 1))
    return problems


# ---- start-up work ----------------------------------------------------------

def check_objects(args):
    problems = []
    for path in args.objects:
        sections = re.findall(r"^\s*Name: (\S+)", run([args.readobj, "--sections", path]), re.M)
        problems += ["%s: section %s, start-up work the DLL had none of" % (os.path.basename(path), name)
                     for name in sections if re.match(r"\.CRT\$X[CI]|\.tls", name)]
    print("%d objects" % len(args.objects))
    return problems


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
    parser.add_argument("--vtables")
    parser.add_argument("--imports")
    parser.add_argument("--engine-exports")
    parser.add_argument("--objects", nargs="+")
    args = parser.parse_args()
    if not (args.exports or args.vtables or args.imports or args.objects):
        parser.error("give --exports, --vtables, --imports or --objects")
    if args.imports and not args.engine_exports:
        parser.error("--imports needs --engine-exports")

    problems = []
    if args.exports:
        problems += check_exports(args)
    if args.vtables:
        problems += check_vtables(args)
    if args.imports:
        problems += check_imports(args)
    if args.objects:
        problems += check_objects(args)
    for problem in problems:
        print(problem)
    if problems:
        print("%d difference(s)" % len(problems))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
