#!/usr/bin/env python3
"""Checks the include graph of the tree against its layers.

Every source and header of the program, its resources and the platform libraries is run
through the compiler's preprocessor (-E -dI), which reports each #include as written and the
file it opened. From that graph the check refuses:
  - an include from a lower layer to a higher one, or one a folder may not make at all;
  - a cycle between folders;
  - a Qt or POSIX header reached from app/ or probes/, directly or through the headers they
    include.
The layers, from the bottom: platform/windows; platform/dialogs, sockets, profile and system,
each over windows alone but for the few includes listed in JUSTIFIED; resources/ (only the template types and the control ids); probes/
over the platform; app/ over probes/. tests/, bench/ and the process entry are exempt.

Usage: check-includes.py [--compiler CXX] [--jobs N] [-I DIR]... SOURCE_DIR
Exits 1 and names every offending include when the graph breaks a rule.
"""

import argparse
import concurrent.futures
import os
import re
import subprocess
import sys

PLATFORM_LIBRARIES = ("windows", "dialogs", "sockets", "profile", "system")

# Which folders each folder may include besides itself.
ALLOWED = {
    "platform/windows": set(),
    "platform/dialogs": {"platform/windows"},
    "platform/sockets": {"platform/windows"},
    "platform/profile": {"platform/windows"},
    "platform/system": {"platform/windows"},
    "probes": {"resources"} | {"platform/" + library for library in PLATFORM_LIBRARIES},
    "app": {"probes", "resources"} | {"platform/" + library for library in PLATFORM_LIBRARIES},
}
# Includes between platform libraries that stand for a reason; the cycle check still holds
# over them.
JUSTIFIED = {
    ("platform/system/ending_requests.cpp", "platform/dialogs"): (
        "a request to end the process closes the running dialogs, found among the dialog "
        "manager's"
    ),
}
# The resources are data: they see the template types and the ids, nothing else.
RESOURCE_HEADERS = {
    "platform/dialogs/dialog_template.h",
    "platform/windows/win_types.h",
    "resources/control_ids.h",
}
# Folders that stand above everything and are not checked.
EXEMPT_FOLDERS = ("tests", "bench")
EXEMPT_FILES = {"platform/system/main.cpp"}
PROGRAM = ("app", "probes")

POSIX = re.compile(
    r"^(sys/|arpa/|netinet/|net/|linux/)|^(netdb|unistd|poll|fcntl|pwd|grp|dirent|termios|"
    r"pthread|dlfcn|spawn|sched|semaphore|signal|syslog|ifaddrs)\.h$"
)
QT = re.compile(r"^Q[A-Za-z]|^Qt[A-Za-z]*/")

MARKER = re.compile(r'^# \d+ "(.*)"((?: \d)*)$')
DIRECTIVE = re.compile(r'^#\s*include\s*([<"])([^>"]+)[>"]')


def folder_of(relative):
    """The folder a file of the tree belongs to, or None when it is exempt."""
    relative = generated_source(relative)
    if relative in EXEMPT_FILES:
        return None
    parts = relative.split("/")
    if parts[0] in EXEMPT_FOLDERS:
        return None
    if parts[0] == "platform" and len(parts) > 2:
        return "platform/" + parts[1]
    return parts[0] if len(parts) > 1 else None


def generated_source(relative):
    """A file the build generates stands where its source does: build/generated/app/x.h is
    app/x.h."""
    marker = "generated/"
    at = relative.find("/" + marker)
    return relative[at + 1 + len(marker):] if at >= 0 else relative


def sources(top):
    for folder in ("app", "probes", "resources", "platform"):
        for directory, _, names in os.walk(os.path.join(top, folder)):
            for name in sorted(names):
                if name.endswith((".cpp", ".h")):
                    path = os.path.join(directory, name)
                    if os.path.relpath(path, top) not in EXEMPT_FILES:
                        yield path


def includes_of(path, compiler, include_dirs):
    """The (including file, spelling, bracket, opened file or None) of one translation unit."""
    command = [compiler, "-std=c++20", "-fPIC", "-x", "c++", "-E", "-dI", "-w"]
    command += ["-I" + directory for directory in include_dirs]
    command.append(path)
    run = subprocess.run(command, capture_output=True, text=True, check=False)
    if run.returncode != 0:
        raise RuntimeError(f"{path}: the preprocessor failed:\n{run.stderr}")
    found = []
    current = path
    pending = None  # the directive just read, waiting to see whether a file was opened
    for line in run.stdout.splitlines():
        if not line.startswith("#"):
            continue
        marker = MARKER.match(line)
        if marker:
            name, flags = marker.group(1), marker.group(2).split()
            if pending is not None and "1" in flags:
                found.append(pending + (os.path.normpath(name),))
                pending = None
            elif pending is not None and name != current:
                found.append(pending + (None,))
                pending = None
            if pending is None:
                current = os.path.normpath(name)
            continue
        directive = DIRECTIVE.match(line)
        if directive:
            if pending is not None:
                found.append(pending + (None,))
            pending = (current, directive.group(2), directive.group(1))
    if pending is not None:
        found.append(pending + (None,))
    return found


def resolve(top, includer, spelling, bracket, opened):
    """The file an include names: what the compiler opened, or, for one already open in this
    unit, the file of the tree it names."""
    if opened is not None:
        return opened
    candidates = [os.path.join(top, spelling)]
    if bracket == '"':
        candidates.insert(0, os.path.join(os.path.dirname(includer), spelling))
    for candidate in candidates:
        if os.path.isfile(candidate):
            return os.path.normpath(candidate)
    return None


def check(top, compiler, include_dirs, jobs):
    """The problems of the tree at top, one text each, and the number of files read."""
    top = os.path.realpath(top)
    # The system's own directory stays where the compiler puts it, after the C++ library's.
    include_dirs = [top] + [d for d in dict.fromkeys(include_dirs) if d and d != "/usr/include"]

    def inside(path):
        real = os.path.realpath(path)
        return real.startswith(top + os.sep)

    # Edges of the tree: including file -> (spelling, the file it names or None when outside).
    edges = {}
    files = list(sources(top))
    with concurrent.futures.ProcessPoolExecutor(jobs) as pool:
        units = pool.map(includes_of, files, [compiler] * len(files), [include_dirs] * len(files))
        for unit in units:
            for includer, spelling, bracket, opened in unit:
                if not inside(includer):
                    continue
                includer = os.path.relpath(os.path.realpath(includer), top)
                target = resolve(top, os.path.join(top, includer), spelling, bracket, opened)
                named = None
                if target is not None and inside(target):
                    named = os.path.relpath(os.path.realpath(target), top)
                edges.setdefault(includer, set()).add((spelling, named, target))

    problems = []
    folder_edges = {}
    for includer, targets in sorted(edges.items()):
        source_folder = folder_of(includer)
        if source_folder is None:
            continue
        for spelling, named, _ in sorted(targets, key=lambda t: (t[0], t[1] or "")):
            if named is None:
                continue
            target_folder = folder_of(named)
            where = f'{includer}: #include "{spelling}"'
            if target_folder is None:
                problems.append(f"{where} reaches {named}, which the program may not include")
                continue
            if target_folder == source_folder:
                continue
            folder_edges.setdefault(source_folder, set()).add((target_folder, includer, named))
            if source_folder == "resources":
                if named not in RESOURCE_HEADERS:
                    problems.append(
                        f"{where}: resources/ may include only "
                        + ", ".join(sorted(RESOURCE_HEADERS))
                    )
            elif (includer, target_folder) in JUSTIFIED:
                continue
            elif target_folder not in ALLOWED.get(source_folder, set()):
                allowed = ", ".join(sorted(ALLOWED.get(source_folder, ()))) or "only itself"
                problems.append(
                    f"{where}: {source_folder}/ may not include {target_folder}/ "
                    f"(it may include {allowed})"
                )

    # Qt and POSIX, directly or through the headers of the tree a program file includes.
    for start in sorted(edges):
        if folder_of(start) not in PROGRAM:
            continue
        chain = {start: [start]}
        queue = [start]
        while queue:
            current = queue.pop(0)
            for spelling, named, target in sorted(
                edges.get(current, ()), key=lambda t: (t[0], t[1] or "")
            ):
                if named is not None:
                    if named not in chain:
                        chain[named] = chain[current] + [named]
                        queue.append(named)
                    continue
                kind = None
                if QT.search(spelling) or (target and "/qt6/" in target):
                    kind = "a Qt header"
                elif POSIX.search(spelling):
                    kind = "a POSIX header"
                if kind:
                    through = " -> ".join(chain[current])
                    problems.append(
                        f"{through}: #include <{spelling}> is {kind}; app/ and probes/ reach "
                        "neither Qt nor POSIX, not even through the headers they include"
                    )

    # Cycles between folders.
    graph = {source: {t for t, _, _ in targets} for source, targets in folder_edges.items()}
    state = {}

    def visit(folder, path):
        state[folder] = "open"
        for target in sorted(graph.get(folder, ())):
            if state.get(target) == "open":
                cycle = path[path.index(target):] + [target]
                witnesses = []
                for a, b in zip(cycle, cycle[1:]):
                    witness = next(
                        f"{includer} includes {named}"
                        for t, includer, named in sorted(folder_edges[a])
                        if t == b
                    )
                    witnesses.append(witness)
                problems.append(
                    "cycle between folders " + " -> ".join(cycle) + ": " + "; ".join(witnesses)
                )
            elif target not in state:
                visit(target, path + [target])
        state[folder] = "done"

    for folder in sorted(graph):
        if folder not in state:
            visit(folder, [folder])

    return list(dict.fromkeys(problems)), len(files)


def self_test(compiler):
    """Runs the check over small trees that break one rule each, and over one that breaks
    none, so that a check which stopped seeing faults fails too."""
    import tempfile

    cases = {
        "probes/ includes app/": (
            {"app/a.h": "", "probes/p.cpp": '#include "app/a.h"\n'},
            ["probes/p.cpp: #include \"app/a.h\": probes/ may not include app/"],
        ),
        "a cycle between folders": (
            {
                "app/a.h": '#include "probes/p.h"\n',
                "probes/p.h": "#pragma once\n",
                "probes/p.cpp": '#include "app/a.h"\n',
            },
            ["cycle between folders app -> probes -> app"],
        ),
        "a POSIX header the C++ library opened already": (
            {"app/a.cpp": "#include <cstdlib>\n#include <sys/types.h>\n"},
            ["app/a.cpp: #include <sys/types.h> is a POSIX header"],
        ),
        "Qt through a platform header": (
            {
                "../fake/QWidget": "",
                "platform/windows/face.h": "#include <QWidget>\n",
                "app/a.cpp": '#include "platform/windows/face.h"\n',
            },
            ["app/a.cpp -> platform/windows/face.h: #include <QWidget> is a Qt header"],
        ),
        "resources beyond the template types and the ids": (
            {
                "platform/windows/other.h": "",
                "resources/r.cpp": '#include "platform/windows/other.h"\n',
            },
            ['resources/r.cpp: #include "platform/windows/other.h": resources/ may include only'],
        ),
        "a platform library includes another beside the one that may": (
            {
                "platform/dialogs/d.h": "",
                "platform/system/ending_requests.cpp": '#include "platform/dialogs/d.h"\n',
                "platform/system/clock.cpp": '#include "platform/dialogs/d.h"\n',
            },
            ["platform/system/clock.cpp: #include \"platform/dialogs/d.h\": platform/system/ "
             "may not include platform/dialogs/"],
        ),
        "one platform library includes another": (
            {
                "platform/dialogs/d.h": "",
                "platform/sockets/s.cpp": '#include "platform/dialogs/d.h"\n',
            },
            ["platform/sockets/s.cpp: #include \"platform/dialogs/d.h\": platform/sockets/ may "
             "not include platform/dialogs/"],
        ),
        "the program includes a test": (
            {"tests/t.h": "", "app/a.cpp": '#include "tests/t.h"\n'},
            ["app/a.cpp: #include \"tests/t.h\" reaches tests/t.h"],
        ),
        "a tree that keeps its layers": (
            {
                "platform/windows/win_types.h": "#pragma once\n#include <cstdint>\n",
                "platform/dialogs/dialog_template.h": '#include "platform/windows/win_types.h"\n',
                "resources/control_ids.h": "#pragma once\n",
                "probes/p.h": '#include "platform/windows/win_types.h"\n',
                "app/a.cpp": '#include "probes/p.h"\n'
                '#include "platform/dialogs/dialog_template.h"\n',
                "resources/r.cpp": '#include "resources/control_ids.h"\n'
                '#include "platform/dialogs/dialog_template.h"\n',
                "platform/system/main.cpp": '#include "app/a.h"\n#include <unistd.h>\n',
                "app/a.h": "#pragma once\n",
            },
            [],
        ),
    }
    failures = 0
    for name, (files, expected) in cases.items():
        with tempfile.TemporaryDirectory() as scratch:
            # The tree, and beside it a directory of stand-ins for outside headers.
            top = os.path.join(scratch, "tree")
            os.makedirs(os.path.join(scratch, "fake"))
            for relative, text in files.items():
                path = os.path.join(top, relative)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as file:
                    file.write(text)
            problems, _ = check(top, compiler, [os.path.join(scratch, "fake")], 1)
            missing = [e for e in expected if not any(p.startswith(e) for p in problems)]
            if missing or (not expected and problems):
                failures += 1
                print(f"check-includes self-test: {name}: expected {expected}, found {problems}",
                      file=sys.stderr)
    if failures:
        return 1
    print(f"check-includes self-test: {len(cases)} trees judged right")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("top", nargs="?")
    parser.add_argument("--compiler", default=os.environ.get("CXX", "g++"))
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--self-test", action="store_true")
    parser.add_argument("-I", dest="include_dirs", action="append", default=[])
    arguments = parser.parse_args()
    if arguments.self_test:
        return self_test(arguments.compiler)
    if arguments.top is None:
        parser.error("the source directory is missing")
    try:
        problems, count = check(
            os.path.realpath(arguments.top), arguments.compiler, arguments.include_dirs,
            arguments.jobs,
        )
    except RuntimeError as error:
        print(f"check-includes: {error}", file=sys.stderr)
        return 2
    for problem in problems:
        print("check-includes: " + problem, file=sys.stderr)
    if problems:
        print(f"check-includes: {len(problems)} include(s) break the layers", file=sys.stderr)
        return 1
    print(f"check-includes: {count} files read, layers kept")
    return 0


if __name__ == "__main__":
    sys.exit(main())
