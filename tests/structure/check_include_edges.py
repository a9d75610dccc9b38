#!/usr/bin/env python3
"""Checks the include edges between the libraries of src/ against the allowed
table below, and the table against the links of the CMake files.

A file may include its own library and what its library links, directly or
through the libraries it links (they are linked PUBLIC). README.md draws the
same table. Exit status 1 naming each file and forbidden edge."""

import argparse
import os
import re
import sys
import tempfile

# Library (folder under src/) -> the libraries it links directly.
ALLOWED = {
    "common": [],
    "common/ui": ["common"],
    "data": ["common"],
    "data/ui": ["data", "common/ui"],
    "calc": ["data"],
    "calc/ui": ["calc", "data/ui", "print/ui", "exchange", "exchange/ui"],
    "print": ["data"],
    "print/ui": ["print", "data/ui"],
    "exchange": ["calc"],
    "exchange/ui": ["exchange", "data/ui"],
    "stats": ["exchange"],
    "stats/ui": ["stats", "data/ui", "print/ui"],
    "slippdf": ["exchange", "print"],
    "app": ["calc"],
    "app/ui": ["app", "calc/ui", "print/ui", "exchange/ui", "stats/ui", "slippdf"],
    "quor": ["app/ui"],
    "cli": ["calc", "print", "exchange", "stats", "slippdf"],
}

# CMake targets -> the library of the table they belong to.
TARGETS = {
    "quor_common": "common", "quor_common_ui": "common/ui",
    "quor_data": "data", "quor_data_ui": "data/ui", "quor-newdb": "data",
    "quor_calc": "calc", "quor_calc_ui": "calc/ui",
    "quor_print": "print", "quor_print_ui": "print/ui",
    "quor_exchange": "exchange", "quor_exchange_ui": "exchange/ui",
    "quor_stats": "stats", "quor_stats_ui": "stats/ui",
    "quor_slippdf": "slippdf",
    "quor_app": "app", "quor_app_ui": "app/ui", "quor": "quor",
    "quor_demo": "cli", "quor-cli": "cli",
}

# Files built into a program rather than their folder's library.
PROGRAM_FILES = {"app/main.cpp": "quor"}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
LINK = re.compile(r"target_link_libraries\(\s*([\w-]+)([^)]*)\)", re.S)


def closure(allowed):
    reach = {}
    for lib in allowed:
        seen, todo = set(), list(allowed[lib])
        while todo:
            dep = todo.pop()
            if dep not in seen:
                seen.add(dep)
                todo.extend(allowed.get(dep, []))
        reach[lib] = seen
    return reach


def library_of(relative):
    if relative in PROGRAM_FILES:
        return PROGRAM_FILES[relative]
    parts = relative.split("/")
    if len(parts) >= 3 and parts[1] == "ui":
        return parts[0] + "/ui"
    return parts[0]


def included_file(src, folder, name):
    """The file of src/ an include names: beside the includer first, then from src/."""
    for candidate in (os.path.join(folder, name), os.path.join(src, name)):
        if os.path.isfile(candidate):
            return os.path.relpath(os.path.normpath(candidate), src).replace(os.sep, "/")
    return None  # Qt's, a library's or the system's


def include_faults(src, allowed):
    reach = closure(allowed)
    faults = []
    for folder, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, src).replace(os.sep, "/")
            lib = library_of(relative)
            with open(path, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    match = INCLUDE.match(line)
                    target = match and included_file(src, folder, match.group(1))
                    if not target:
                        continue
                    dep = library_of(target)
                    if lib not in allowed:
                        faults.append(f"src/{relative}:{number}: library {lib} is not in the table")
                    elif dep != lib and dep not in reach[lib]:
                        faults.append(f"src/{relative}:{number}: {lib} -> {dep} (#include \"{match.group(1)}\")")
    return faults


def link_faults(src, allowed):
    reach = closure(allowed)
    linked = {lib: set() for lib in allowed}
    faults = []
    for folder, _, files in os.walk(src):
        if "CMakeLists.txt" not in files:
            continue
        path = os.path.join(folder, "CMakeLists.txt")
        with open(path, encoding="utf-8") as f:
            text = re.sub(r"#[^\n]*", "", f.read())
        for match in LINK.finditer(text):
            lib = TARGETS.get(match.group(1))
            deps = [TARGETS[w] for w in match.group(2).split() if w in TARGETS]
            if lib is None:
                if deps:
                    faults.append(f"{os.path.relpath(path, src)}: target {match.group(1)} is not in the table")
                continue
            for dep in deps:
                if dep == lib:
                    continue
                linked[lib].add(dep)
                if dep not in reach[lib]:
                    faults.append(f"src/{os.path.relpath(path, src)}: links {lib} -> {dep}, not in the table")
    for lib, deps in allowed.items():
        for dep in deps:
            if dep not in linked[lib]:
                faults.append(f"table: {lib} -> {dep} is not linked by any CMakeLists.txt")
    return faults


def self_test():
    """The checker names a forbidden edge, and passes an allowed one."""
    with tempfile.TemporaryDirectory() as src:
        for relative, text in {
            "common/a.h": "",
            "data/b.h": '#include "common/a.h"\n',
            "data/c.cpp": '#include "b.h"\n#include <QString>\n\n#include "calc/d.h"\n',
            "calc/d.h": '#include "data/b.h"\n',
            "calc/ui/e.cpp": '#include "../d.h"\n#include "app/f.h"\n',
            "app/f.h": "",
        }.items():
            os.makedirs(os.path.join(src, os.path.dirname(relative)), exist_ok=True)
            with open(os.path.join(src, relative), "w", encoding="utf-8") as f:
                f.write(text)
        table = {"common": [], "data": ["common"], "calc": ["data"], "calc/ui": ["calc"], "app": ["calc"]}
        found = include_faults(src, table)
        expected = ['src/data/c.cpp:4: data -> calc (#include "calc/d.h")',
                    'src/calc/ui/e.cpp:2: calc/ui -> app (#include "app/f.h")']
        if sorted(found) != sorted(expected):
            print("self-test failed: expected", expected, "got", found)
            return False
    return True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--src", required=True)
    args = parser.parse_args()
    if not self_test():
        return 1
    faults = include_faults(args.src, ALLOWED) + link_faults(args.src, ALLOWED)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} edge(s) outside the allowed table (tests/structure/check_include_edges.py, README.md)")
        return 1
    print("include edges and links match the table")
    return 0


if __name__ == "__main__":
    sys.exit(main())
