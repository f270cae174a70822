#!/usr/bin/env python3
"""Checks the include graph and the link graph of the tree against its libraries.

The tree is a stack of libraries, each in a folder of its own and each a CMake target; LIBRARIES
below says, from the bottom, which libraries each one may use. Every source and header of the
libraries is run through the compiler's preprocessor (-E -dI), which reports each #include as
written and the file it opened. From that graph the check refuses:
  - an include of a library that the includer's library may not use (one above it, or beside it);
  - an include of a header in another library's detail/ folder, which is internal to its own;
  - from resources/, any header of the libraries below beyond the template types;
  - a Qt or POSIX header reached from app/, probes/ or resources/, directly or through the
    headers they include;
  - a header of tests/, bench/ or fuzz/ included by a library;
  - a header of a library's testing/ folder (its test hooks) included from outside the testing/
    folders;
  - a folder of platform/ that is no library of the table;
  - a cycle between folders.
A header the build generates (--generated DIR: DIR/app/version.h) counts as the file at the same
path in the source tree (app/version.h).

With --links FILE, the link graph that CMake writes at generate time ("target: a;b;c", one line
a target), the check also refuses a target that links a library of the table not below it, a
target outside the table that links one of its libraries, and a link from probes/ or app/ to
anything but our own libraries. A library's testing/ folder is a target of its own,
<library target>_testing, which may link its library, what its library may link, and the
testing targets of those; no other target of the tree may link it.

tests/, bench/ and fuzz/ stand above everything and are not checked, except that no test
includes a detail/ header of a library other than its own (tests/<library>/ tests <library>).

Usage: check-includes.py [--compiler CXX] [--jobs N] [-I DIR]... [--generated DIR]
                         [--links FILE] SOURCE_DIR
       check-includes.py --self-test [--compiler CXX]
Exits 1 and names every offending include and link when a graph breaks a rule.
"""

import argparse
import concurrent.futures
import os
import re
import subprocess
import sys

# The libraries from the bottom: folder, CMake target, the folders it may include and the
# targets of which it may link. A folder that does not exist yet is simply absent.
_PLATFORM = ("platform/dialogs", "platform/sockets", "platform/profile", "platform/system",
             "platform/notify")
LIBRARIES = (
    ("platform/windows", "wendle_windows", ()),
    ("platform/dialogs", "wendle_dialogs", ("platform/windows",)),
    ("platform/sockets", "wendle_sockets", ("platform/windows",)),
    ("platform/profile", "wendle_profile", ("platform/windows",)),
    ("platform/system", "wendle_system", ("platform/windows",)),
    ("platform/notify", "wendle_notify", ("platform/windows",)),
    ("platform/control_pack", "wendle_control_pack", ("platform/dialogs", "platform/windows")),
    ("resources", "wendle_resources", ("platform/dialogs", "platform/windows")),
    (
        "probes",
        "wendle_probes",
        ("resources", "platform/dialogs", "platform/sockets", "platform/system",
         "platform/windows"),
    ),
    (
        "app",
        "wendle_app",
        ("probes", "resources", "platform/control_pack") + _PLATFORM + ("platform/windows",),
    ),
    (
        "entry",
        "wendle16",
        ("app", "probes", "resources", "platform/control_pack") + _PLATFORM
        + ("platform/windows",),
    ),
)
USES = {folder: set(uses) for folder, _, uses in LIBRARIES}
TARGET_OF = {folder: target for folder, target, _ in LIBRARIES}
FOLDER_OF_TARGET = {target: folder for folder, target, _ in LIBRARIES}
# The entry is a library as well as the executable, so that its tests can link it.
FOLDER_OF_TARGET["wendle_entry"] = "entry"
# The resources are data: of the libraries below they see the template types alone.
RESOURCE_HEADERS = {"platform/dialogs/dialog_template.h", "platform/windows/win_types.h"}
# None of these reaches a Qt or POSIX header, even through the headers it includes; app/ and
# probes/ link nothing but our own libraries.
NO_SYSTEM_HEADERS = ("app", "probes", "resources")
PROGRAM = ("app", "probes")
# Folders above everything, not checked; a library may include none of their files.
EXEMPT_FOLDERS = ("tests", "bench", "fuzz")
INTERNAL = "detail"
# A library's test hooks: a folder of its own, built into the library's target + "_testing",
# which only tests, benchmarks, fuzz targets and other testing/ folders use.
TESTING = "testing"
TESTING_SUFFIX = "_" + TESTING

# Files judged as another library than their folder's while they move there, and links such
# files still need: none. The self-test keeps the mechanism honest (an entry whose file is gone,
# or whose link is no longer made, is refused), so that a move can never leave one behind.
MOVING = {}
MOVING_LINKS = {}

POSIX = re.compile(
    r"^(sys/|arpa/|netinet/|net/|linux/)|^(netdb|unistd|poll|fcntl|pwd|grp|dirent|termios|"
    r"pthread|dlfcn|spawn|sched|semaphore|signal|syslog|ifaddrs)\.h$"
)
QT = re.compile(r"^Q[A-Za-z]|^Qt[A-Za-z]*/")

MARKER = re.compile(r'^# \d+ "(.*)"((?: \d)*)$')
DIRECTIVE = re.compile(r'^#\s*include\s*([<"])([^>"]+)[>"]')


class Layout:
    """The rules that depend on the tree's own tables, so that the self-test can give its
    small trees tables of their own."""

    def __init__(self, moving=None, moving_links=None):
        self.moving = dict(MOVING if moving is None else moving)
        self.moving_links = dict(MOVING_LINKS if moving_links is None else moving_links)

    def folder_of(self, relative):
        """The library folder a file of the tree belongs to; an exempt folder's name for
        tests/, bench/ and fuzz/; the top folder for anything else."""
        if relative in self.moving:
            return self.moving[relative]
        parts = relative.split("/")
        if parts[0] == "platform" and len(parts) > 2:
            return "platform/" + parts[1]
        return parts[0] if len(parts) > 1 else None


def _held_in(relative, subfolder):
    """The library folder whose subfolder of that name holds the file, or None."""
    parts = relative.split("/")
    depth = 2 if parts[0] == "platform" else 1
    if len(parts) > depth + 1 and parts[depth] == subfolder:
        return "/".join(parts[:depth])
    return None


def internal_to(relative):
    """The library folder whose detail/ holds the file, or None for an API header."""
    return _held_in(relative, INTERNAL)


def testing_of(relative):
    """The library folder whose testing/ holds the file, or None for a file of the program."""
    return _held_in(relative, TESTING)


def tested_by(target):
    """The library target whose test hooks the target is, or None."""
    base = target[: -len(TESTING_SUFFIX)] if target.endswith(TESTING_SUFFIX) else None
    return base if base in FOLDER_OF_TARGET else None


def sources(top):
    for folder in ("app", "probes", "resources", "platform", "entry"):
        for directory, _, names in os.walk(os.path.join(top, folder)):
            for name in sorted(names):
                if name.endswith((".cpp", ".h")):
                    yield os.path.join(directory, name)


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


def check_tests(top):
    """The tests of one library may include its detail/ headers; no other test may."""
    problems = []
    tests = os.path.join(top, "tests")
    include = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
    for directory, _, names in os.walk(tests):
        group = os.path.relpath(directory, tests).split(os.sep)[0]
        for name in sorted(names):
            path = os.path.join(directory, name)
            if not name.endswith((".cpp", ".h")):
                continue
            with open(path, encoding="utf-8", errors="replace") as file:
                for number, line in enumerate(file, 1):
                    match = include.match(line)
                    owner = internal_to(match.group(1)) if match else None
                    if owner is not None and owner.split("/")[-1] != group:
                        relative = os.path.relpath(path, top)
                        problems.append(
                            f'{relative}:{number}: #include "{match.group(1)}" is internal to '
                            f"{owner}/; only its own tests, tests/{owner.split('/')[-1]}/, "
                            "may include it"
                        )
    return problems


def read_links(path):
    """The link graph CMake wrote: target -> the names it links, in order, each once."""
    graph = {}
    with open(path, encoding="utf-8") as file:
        for number, line in enumerate(file, 1):
            line = line.rstrip("\n")
            if not line.strip():
                continue
            target, colon, links = line.partition(": ")
            if not colon or not target or " " in target:
                raise RuntimeError(f"{path}:{number}: not a line of the link graph: {line!r}")
            names = [name for name in links.split(";") if name and not name.startswith("::@")]
            graph[target] = list(dict.fromkeys(names))
    return graph


def check_links(graph, layout):
    """The problems of the link graph, one text each."""
    problems = []
    ours = set(FOLDER_OF_TARGET)
    for target, links in sorted(graph.items()):
        tested = tested_by(target)
        if tested is not None:
            folder = FOLDER_OF_TARGET[tested]
            below = {tested} | {TARGET_OF[f] for f in USES[folder]}
            for link in links:
                base = tested_by(link) or link
                if (link in ours or tested_by(link)) and base not in below:
                    problems.append(
                        f"{target} links {link}: the test hooks of {tested} link only it, what "
                        "it may link, and the test hooks of those"
                    )
            continue
        folder = FOLDER_OF_TARGET.get(target)
        for link in links:
            if tested_by(link) is not None:
                problems.append(
                    f"{target} links {link}, test hooks that only tests, benchmarks and fuzz "
                    "targets link"
                )
                continue
            if folder is None:
                if link in ours:
                    problems.append(
                        f"{target} links {link}, but {target} is no library of the table: add "
                        "it there with what it uses"
                    )
                continue
            if link in ours:
                # The entry's executable links the entry's library: one folder, two targets.
                if FOLDER_OF_TARGET[link] == folder and link != target:
                    continue
                if FOLDER_OF_TARGET[link] in USES[folder] or (target, link) in layout.moving_links:
                    continue
                allowed = ", ".join(TARGET_OF[f] for f in sorted(USES[folder])) or "none of ours"
                problems.append(
                    f"{target} links {link}, a library not below it (it may link {allowed})"
                )
            elif folder in PROGRAM:
                problems.append(
                    f"{target} links {link}: {folder}/ links only our own libraries; Qt and "
                    "the system stay inside the platform"
                )
    for (target, link), why in sorted(layout.moving_links.items()):
        if target in graph and link not in graph[target]:
            problems.append(
                f"{target} no longer links {link} ({why}): remove it from MOVING_LINKS"
            )
    return problems


def check(top, compiler, include_dirs, jobs, generated=(), links=None, layout=None):
    """The problems of the tree at top, one text each, and the number of files read."""
    layout = layout or Layout()
    top = os.path.realpath(top)
    generated = [os.path.realpath(d) for d in generated]
    # The system's own directory stays where the compiler puts it, after the C++ library's.
    include_dirs = [top] + [d for d in dict.fromkeys(include_dirs) if d and d != "/usr/include"]

    def relative_of(path):
        """The path of a file in the source tree, a generated one at its source's, or None for
        a file outside."""
        real = os.path.realpath(path)
        for directory in generated:
            if real.startswith(directory + os.sep):
                return os.path.relpath(real, directory)
        if real.startswith(top + os.sep):
            return os.path.relpath(real, top)
        return None

    def resolve(includer, spelling, bracket, opened):
        """The file an include names: what the compiler opened, or, for one already open in
        this unit, the file of the tree it names."""
        if opened is not None:
            return opened
        candidates = [os.path.join(d, spelling) for d in [top] + generated]
        if bracket == '"':
            candidates.insert(0, os.path.join(os.path.dirname(includer), spelling))
        for candidate in candidates:
            if os.path.isfile(candidate):
                return os.path.normpath(candidate)
        return None

    problems = []
    files = list(sources(top))
    folders = {layout.folder_of(os.path.relpath(f, top)) for f in files}
    for folder in sorted(f for f in folders if f not in USES):
        problems.append(f"{folder}/ is no library of the table; add it there with what it uses")
    for relative, library in sorted(layout.moving.items()):
        if not os.path.isfile(os.path.join(top, relative)):
            problems.append(
                f"{relative} is listed as on its way to {library}/ but is gone: remove it "
                "from MOVING"
            )

    # Edges of the tree: including file -> (spelling, the file it names or None when outside,
    # the file opened).
    edges = {}
    with concurrent.futures.ProcessPoolExecutor(jobs) as pool:
        units = pool.map(includes_of, files, [compiler] * len(files), [include_dirs] * len(files))
        for unit in units:
            for includer, spelling, bracket, opened in unit:
                relative = relative_of(includer)
                if relative is None:
                    continue
                target = resolve(includer, spelling, bracket, opened)
                named = relative_of(target) if target is not None else None
                edges.setdefault(relative, set()).add((spelling, named, target))

    folder_edges = {}
    for includer, targets in sorted(edges.items()):
        source_folder = layout.folder_of(includer)
        if source_folder not in USES:
            continue
        for spelling, named, _ in sorted(targets, key=lambda t: (t[0], t[1] or "")):
            if named is None:
                continue
            target_folder = layout.folder_of(named)
            where = f'{includer}: #include "{spelling}"'
            if target_folder in EXEMPT_FOLDERS or target_folder is None:
                problems.append(f"{where} reaches {named}, which a library may not include")
                continue
            hooks_of = testing_of(named)
            if hooks_of is not None and testing_of(includer) is None:
                problems.append(
                    f"{where}: {named} is a test hook of {hooks_of}/; only tests, benchmarks, "
                    "fuzz targets and the testing/ folders include it"
                )
                continue
            owner = internal_to(named)
            if owner is not None and owner != source_folder:
                problems.append(
                    f"{where}: {named} is internal to {owner}/; include its API, the headers "
                    f"directly in {owner}/"
                )
                continue
            if target_folder == source_folder:
                continue
            folder_edges.setdefault(source_folder, set()).add((target_folder, includer, named))
            if target_folder not in USES[source_folder]:
                allowed = ", ".join(sorted(USES[source_folder])) or "only itself"
                problems.append(
                    f"{where}: {source_folder}/ may not include {target_folder}/ "
                    f"(it may include {allowed})"
                )
            elif source_folder == "resources" and named not in RESOURCE_HEADERS:
                problems.append(
                    f"{where}: resources/ may include only "
                    + ", ".join(sorted(RESOURCE_HEADERS))
                    + " of the libraries below"
                )

    # Qt and POSIX, directly or through the headers of the tree a program file includes.
    for start in sorted(edges):
        start_folder = layout.folder_of(start)
        if start_folder not in NO_SYSTEM_HEADERS:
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
                        f"{through}: #include <{spelling}> is {kind}; {start_folder}/ reaches "
                        "neither Qt nor POSIX, not even through the headers it includes"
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

    problems += check_tests(top)
    if links is not None:
        problems += check_links(links, layout)
    return list(dict.fromkeys(problems)), len(files)


def self_test(compiler):
    """Runs the check over small trees that break one rule each, and over ones that break
    none, so that a check which stopped seeing faults fails too."""
    import tempfile

    none_moving = Layout(moving={}, moving_links={})
    system_moving = Layout(
        moving={"platform/system/ending_requests.cpp": "entry"},
        moving_links={("wendle_system", "wendle_dialogs"): "the ending requests"},
    )
    layered_links = {
        "wendle_windows": ["Qt6::Widgets", "/usr/lib/libxcb.so"],
        "wendle_dialogs": ["wendle_windows", "Qt6::Widgets"],
        "wendle_resources": ["wendle_dialogs", "Qt6::Core", "wendle_resources_resources_1"],
        "wendle_resources_resources_1": ["Qt6::Core"],
        "wendle_probes": ["wendle_resources", "wendle_dialogs", "wendle_windows"],
        "wendle_app": ["wendle_probes", "wendle_profile"],
        "wendle16": ["wendle_app", "Qt6::Widgets"],
        "wendle_make_icons": ["Qt6::Gui"],
        "wendle_windows_testing": ["wendle_windows", "Qt6::Core"],
        "wendle_dialogs_testing": ["wendle_dialogs", "wendle_windows_testing", "Qt6::Widgets"],
    }

    def links_with(target, added):
        graph = {name: list(links) for name, links in layered_links.items()}
        graph[target] = graph.get(target, []) + [added]
        return graph

    # name: (files of the tree, generated files, links, layout, the beginnings of the problems
    # expected: each must be found, and nothing else; none expected means the tree must pass)
    cases = {
        "probes/ includes app/": (
            {"app/a.h": "", "probes/p.cpp": '#include "app/a.h"\n'},
            {}, None, none_moving,
            ['probes/p.cpp: #include "app/a.h": probes/ may not include app/'],
        ),
        "a cycle between folders": (
            {
                "app/a.h": '#include "probes/p.h"\n',
                "probes/p.h": "#pragma once\n",
                "probes/p.cpp": '#include "app/a.h"\n',
            },
            {}, None, none_moving,
            ['probes/p.cpp: #include "app/a.h": probes/ may not include app/',
             "cycle between folders app -> probes -> app"],
        ),
        "a POSIX header the C++ library opened already": (
            {"app/a.cpp": "#include <cstdlib>\n#include <sys/types.h>\n"},
            {}, None, none_moving,
            ["app/a.cpp: #include <sys/types.h> is a POSIX header"],
        ),
        "Qt through a platform header": (
            {
                "../fake/QWidget": "",
                "platform/windows/face.h": "#include <QWidget>\n",
                "app/a.cpp": '#include "platform/windows/face.h"\n',
            },
            {}, None, none_moving,
            ["app/a.cpp -> platform/windows/face.h: #include <QWidget> is a Qt header"],
        ),
        "Qt in the resources": (
            {"../fake/QString": "", "resources/r.cpp": "#include <QString>\n"},
            {}, None, none_moving,
            ["resources/r.cpp: #include <QString> is a Qt header"],
        ),
        "resources beyond the template types": (
            {
                "platform/windows/other.h": "",
                "resources/r.cpp": '#include "platform/windows/other.h"\n',
            },
            {}, None, none_moving,
            ['resources/r.cpp: #include "platform/windows/other.h": resources/ may include only'],
        ),
        "resources include the program": (
            {"probes/p.h": "", "resources/r.cpp": '#include "probes/p.h"\n'},
            {}, None, none_moving,
            ['resources/r.cpp: #include "probes/p.h": resources/ may not include probes/'],
        ),
        "one platform library includes another": (
            {
                "platform/dialogs/d.h": "",
                "platform/sockets/s.cpp": '#include "platform/dialogs/d.h"\n',
            },
            {}, None, none_moving,
            ['platform/sockets/s.cpp: #include "platform/dialogs/d.h": platform/sockets/ may '
             "not include platform/dialogs/"],
        ),
        "the control pack is above the dialogs": (
            {
                "platform/control_pack/shade.h": "",
                "platform/dialogs/d.cpp": '#include "platform/control_pack/shade.h"\n',
            },
            {}, None, none_moving,
            ['platform/dialogs/d.cpp: #include "platform/control_pack/shade.h": '
             "platform/dialogs/ may not include platform/control_pack/"],
        ),
        "probes use the control pack": (
            {
                "platform/control_pack/pack.h": "",
                "probes/p.cpp": '#include "platform/control_pack/pack.h"\n',
            },
            {}, None, none_moving,
            ['probes/p.cpp: #include "platform/control_pack/pack.h": probes/ may not include '
             "platform/control_pack/"],
        ),
        "a library includes the entry": (
            {"entry/main.h": "", "app/a.cpp": '#include "entry/main.h"\n'},
            {}, None, none_moving,
            ['app/a.cpp: #include "entry/main.h": app/ may not include entry/'],
        ),
        "an internal header of another library": (
            {
                "platform/dialogs/detail/layout.h": "#pragma once\n",
                "platform/dialogs/dialog.cpp": '#include "platform/dialogs/detail/layout.h"\n',
                "platform/control_pack/pack.cpp": '#include "platform/dialogs/detail/layout.h"\n',
            },
            {}, None, none_moving,
            ['platform/control_pack/pack.cpp: #include "platform/dialogs/detail/layout.h": '
             "platform/dialogs/detail/layout.h is internal to platform/dialogs/"],
        ),
        "an internal header of the program from the entry": (
            {"app/detail/cycle.h": "", "entry/main.cpp": '#include "app/detail/cycle.h"\n'},
            {}, None, none_moving,
            ['entry/main.cpp: #include "app/detail/cycle.h": app/detail/cycle.h is internal '
             "to app/"],
        ),
        "another library's test includes an internal header": (
            {
                "platform/sockets/detail/table.h": "",
                "tests/sockets/table_test.cpp": '#include "platform/sockets/detail/table.h"\n',
                "tests/app/probe_test.cpp": '#include "platform/sockets/detail/table.h"\n',
            },
            {}, None, none_moving,
            ['tests/app/probe_test.cpp:1: #include "platform/sockets/detail/table.h" is '
             "internal to platform/sockets/"],
        ),
        "a generated header counts where its source is": (
            {"probes/p.cpp": '#include "app/version.h"\n#include "app/version.h"\n'},
            {"app/version.h": "#pragma once\n"}, None, none_moving,
            ['probes/p.cpp: #include "app/version.h": probes/ may not include app/'],
        ),
        "a folder of the platform that is no library": (
            {"platform/printing/print.cpp": '#include "platform/windows/w.h"\n',
             "platform/windows/w.h": ""},
            {}, None, none_moving,
            ["platform/printing/ is no library of the table"],
        ),
        "the program includes a test": (
            {"tests/t.h": "", "app/a.cpp": '#include "tests/t.h"\n'},
            {}, None, none_moving,
            ['app/a.cpp: #include "tests/t.h" reaches tests/t.h'],
        ),
        "a file on its way out judged where it goes, the others where they are": (
            {
                "platform/dialogs/d.h": "",
                "platform/system/ending_requests.cpp": '#include "platform/dialogs/d.h"\n',
                "platform/system/clock.cpp": '#include "platform/dialogs/d.h"\n',
            },
            {}, links_with("wendle_system", "wendle_dialogs"), system_moving,
            ['platform/system/clock.cpp: #include "platform/dialogs/d.h": platform/system/ '
             "may not include platform/dialogs/"],
        ),
        "a file listed on its way out that is gone": (
            {"platform/system/clock.cpp": ""},
            {}, None, system_moving,
            ["platform/system/ending_requests.cpp is listed as on its way to entry/ but is gone"],
        ),
        "a link on its way out that is not made any more": (
            {"platform/system/ending_requests.cpp": ""},
            {}, links_with("wendle_system", "wendle_windows"), system_moving,
            ["wendle_system no longer links wendle_dialogs"],
        ),
        "a lower target links a higher one": (
            {}, {}, links_with("wendle_windows", "wendle_dialogs"), none_moving,
            ["wendle_windows links wendle_dialogs, a library not below it"],
        ),
        "a platform library links one beside it": (
            {}, {}, links_with("wendle_sockets", "wendle_profile"), none_moving,
            ["wendle_sockets links wendle_profile, a library not below it"],
        ),
        "the probes link the main window": (
            {}, {}, links_with("wendle_probes", "wendle_app"), none_moving,
            ["wendle_probes links wendle_app, a library not below it"],
        ),
        "the program links Qt itself": (
            {}, {}, links_with("wendle_app", "Qt6::Widgets"), none_moving,
            ["wendle_app links Qt6::Widgets: app/ links only our own libraries"],
        ),
        "the program includes a test hook": (
            {
                "platform/dialogs/testing/hooks.h": "#pragma once\n",
                "platform/dialogs/testing/watch.cpp":
                '#include "platform/dialogs/testing/hooks.h"\n',
                "platform/dialogs/paint.cpp": '#include "platform/dialogs/testing/hooks.h"\n',
                "app/a.cpp": '#include "platform/dialogs/testing/hooks.h"\n',
            },
            {}, None, none_moving,
            ['platform/dialogs/paint.cpp: #include "platform/dialogs/testing/hooks.h": '
             "platform/dialogs/testing/hooks.h is a test hook of platform/dialogs/",
             'app/a.cpp: #include "platform/dialogs/testing/hooks.h": '
             "platform/dialogs/testing/hooks.h is a test hook of platform/dialogs/"],
        ),
        "the program links test hooks": (
            {}, {}, links_with("wendle16", "wendle_dialogs_testing"), none_moving,
            ["wendle16 links wendle_dialogs_testing, test hooks that only tests"],
        ),
        "test hooks link a library above theirs": (
            {}, {}, links_with("wendle_windows_testing", "wendle_dialogs_testing"), none_moving,
            ["wendle_windows_testing links wendle_dialogs_testing: the test hooks of "
             "wendle_windows link only it"],
        ),
        "a target outside the table links one of ours": (
            {}, {}, links_with("wendle_make_icons", "wendle_windows"), none_moving,
            ["wendle_make_icons links wendle_windows, but wendle_make_icons is no library of"],
        ),
        "a tree that keeps its layers": (
            {
                "platform/windows/win_types.h": "#pragma once\n#include <cstdint>\n",
                "platform/windows/detail/handles.h": "#pragma once\n",
                "platform/windows/messages.cpp": '#include "platform/windows/detail/handles.h"\n'
                "#include <unistd.h>\n",
                "platform/dialogs/dialog_template.h": '#include "platform/windows/win_types.h"\n',
                "platform/control_pack/pack.cpp": '#include "platform/dialogs/dialog_template.h"\n',
                "resources/control_ids.h": "#pragma once\n",
                "probes/p.h": '#include "platform/windows/win_types.h"\n',
                "app/a.cpp": '#include "probes/p.h"\n'
                '#include "platform/dialogs/dialog_template.h"\n#include "app/version.h"\n'
                '#include "platform/control_pack/pack.h"\n',
                "platform/control_pack/pack.h": "#pragma once\n",
                "resources/r.cpp": '#include "resources/control_ids.h"\n'
                '#include "platform/dialogs/dialog_template.h"\n',
                "entry/main.cpp": '#include "app/a.h"\n#include "resources/control_ids.h"\n'
                "#include <unistd.h>\n",
                "app/a.h": "#pragma once\n",
                "tests/windows/handles_test.cpp": '#include "platform/windows/detail/handles.h"\n'
                '#include "platform/windows/testing/loop.h"\n',
                "platform/windows/testing/loop.h": "#pragma once\n",
                "platform/windows/testing/loop.cpp": '#include "platform/windows/testing/loop.h"\n'
                '#include "platform/windows/detail/handles.h"\n',
                "platform/dialogs/testing/watch.cpp": '#include "platform/windows/testing/loop.h"\n'
                '#include "platform/dialogs/dialog_template.h"\n',
                "bench/b.cpp": '#include "platform/windows/detail/handles.h"\n',
            },
            {"app/version.h": "#pragma once\n"}, layered_links, none_moving,
            [],
        ),
    }
    failures = 0
    for name, (files, generated, links, layout, expected) in cases.items():
        with tempfile.TemporaryDirectory() as scratch:
            # The tree, its build's generated headers, and beside them a directory of
            # stand-ins for outside headers.
            top = os.path.join(scratch, "tree")
            built = os.path.join(scratch, "build", "generated")
            os.makedirs(os.path.join(scratch, "fake"))
            os.makedirs(top)
            for folder, tree in ((top, files), (built, generated)):
                for relative, text in tree.items():
                    path = os.path.join(folder, relative)
                    os.makedirs(os.path.dirname(path), exist_ok=True)
                    with open(path, "w", encoding="utf-8") as file:
                        file.write(text)
            problems, _ = check(
                top, compiler, [os.path.join(scratch, "fake"), built], 1, generated=[built],
                links=links, layout=layout,
            )
            missing = [e for e in expected if not any(p.startswith(e) for p in problems)]
            unexpected = [p for p in problems if not any(p.startswith(e) for e in expected)]
            if missing or unexpected:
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
    parser.add_argument("--generated", action="append", default=[],
                        help="a folder of generated headers that stand at their sources' paths")
    parser.add_argument("--links", help="the link graph CMake wrote at generate time")
    arguments = parser.parse_args()
    if arguments.self_test:
        return self_test(arguments.compiler)
    if arguments.top is None:
        parser.error("the source directory is missing")
    try:
        links = read_links(arguments.links) if arguments.links else None
        problems, count = check(
            os.path.realpath(arguments.top), arguments.compiler, arguments.include_dirs,
            arguments.jobs, generated=arguments.generated, links=links,
        )
    except (OSError, RuntimeError) as error:
        print(f"check-includes: {error}", file=sys.stderr)
        return 2
    for problem in problems:
        print("check-includes: " + problem, file=sys.stderr)
    if problems:
        print(f"check-includes: {len(problems)} include(s) and link(s) break the layers",
              file=sys.stderr)
        return 1
    checked = f", {len(links)} targets' links" if links is not None else ""
    print(f"check-includes: {count} files read{checked}, layers kept")
    return 0


if __name__ == "__main__":
    sys.exit(main())
