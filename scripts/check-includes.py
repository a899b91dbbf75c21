#!/usr/bin/env python3
"""Checks that every source of a library includes only headers of its own
library and of the libraries it names in its CMakeLists.txt.

Each Source/<Subsystem>/CMakeLists.txt defines its library with
  velmora_add_library(<Target> DEPENDS <libs...> PRIVATE_DEPENDS <libs...>)
DEPENDS are the libraries whose types the library's own headers expose;
PRIVATE_DEPENDS are those only its .cpp files use. The check fails when
  - a source includes a header of a Velmora library its library does not name,
  - a header includes a header of a library named only in PRIVATE_DEPENDS
    (its users could not compile it),
  - two libraries hold headers of the same name (includes are by bare name),
  - a test binary includes a header of a library it neither links nor reaches
    through a library it links.
Run from anywhere: scripts/check-includes.py
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SOURCE = ROOT / "Source"
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
ADD_LIBRARY = re.compile(r"velmora_add_library\s*\(([^)]*)\)", re.S)
ADD_TESTS = re.compile(r"velmora_add_tests\s*\(([^)]*)\)", re.S)
EXTENSIONS = {".h", ".hpp", ".cpp", ".cc"}


def words(text):
    return [w for w in re.sub(r"#[^\n]*", "", text).split()]


def parse_libraries():
    """{target: (folder, public deps, private deps)}"""
    libraries = {}
    for cmake in sorted(SOURCE.rglob("CMakeLists.txt")):
        for match in ADD_LIBRARY.finditer(cmake.read_text()):
            args = words(match.group(1))
            target, lists, current = args[0], {"DEPENDS": [], "PRIVATE_DEPENDS": []}, None
            for arg in args[1:]:
                if arg in lists:
                    current = arg
                elif current:
                    lists[current].append(arg)
            libraries[target] = (cmake.parent, set(lists["DEPENDS"]), set(lists["PRIVATE_DEPENDS"]))
    return libraries


def sources_under(folder):
    return sorted(p for p in folder.rglob("*") if p.suffix in EXTENSIONS and p.is_file())


def includes(path):
    return INCLUDE.findall(path.read_text(errors="replace"))


def main():
    errors = []
    libraries = parse_libraries()
    owner = {}  # header base name -> target
    for target, (folder, _, _) in libraries.items():
        for header in sources_under(folder):
            if header.suffix not in {".h", ".hpp"}:
                continue
            if header.name in owner and owner[header.name] != target:
                errors.append(f"{header.relative_to(ROOT)}: header name also used by {owner[header.name]}")
            owner.setdefault(header.name, target)

    def owner_of(name):
        return owner.get(pathlib.PurePosixPath(name).name)

    for target, (folder, public, private) in sorted(libraries.items()):
        for source in sources_under(folder):
            for name in includes(source):
                other = owner_of(name)
                if other is None or other == target:
                    continue
                where = f"{source.relative_to(ROOT)}: #include \"{name}\""
                if other not in public | private:
                    errors.append(f"{where} is a header of {other}, which {target} does not name"
                                  f" (add it to DEPENDS or PRIVATE_DEPENDS in {(folder / 'CMakeLists.txt').relative_to(ROOT)})")
                elif source.suffix in {".h", ".hpp"} and other not in public:
                    errors.append(f"{where}: a header of {target} exposes {other},"
                                  f" which {target} names only in PRIVATE_DEPENDS")

    # Test binaries: tests/<Subsystem> may include what its libraries reach
    # through their public dependencies.
    def reach(target, seen):
        if target in seen or target not in libraries:
            return seen
        seen.add(target)
        for dep in libraries[target][1]:
            reach(dep, seen)
        return seen

    tests_cmake = ROOT / "tests" / "CMakeLists.txt"
    if tests_cmake.exists():
        for match in ADD_TESTS.finditer(tests_cmake.read_text()):
            args = words(match.group(1))
            if not args or args[0].startswith("subsystem"):
                continue
            folder = ROOT / "tests" / args[0]
            reached = set()
            for lib in args[1:]:
                reach(lib, reached)
            for source in sources_under(folder):
                for name in includes(source):
                    other = owner_of(name)
                    if other is not None and other not in reached:
                        errors.append(f"{source.relative_to(ROOT)}: #include \"{name}\" is a header of {other},"
                                      f" which the {args[0].replace('/', '')}Tests binary does not link (tests/CMakeLists.txt)")

    for error in errors:
        print(error, file=sys.stderr)
    if errors:
        print(f"check-includes: {len(errors)} include(s) outside the named libraries", file=sys.stderr)
        return 1
    print(f"check-includes: {len(libraries)} libraries, every include within the named libraries")
    return 0


if __name__ == "__main__":
    sys.exit(main())
