#!/usr/bin/env python3
"""Groups a target's sources into unity batches.

Sources compiled as one translation unit must not define the same file-local
name twice (helpers in anonymous namespaces, static functions, file-scope
constants), and a source that defines macros, says `using namespace` at file
scope or includes X11 headers must not leak them into the sources after it.
This reads each source's namespace-scope declarations (a light scan, not a
C++ parser) and those of the project headers it includes, puts sources that
would collide (a file-local name of one is declared by the other or by a
header the other includes) into different batches and gives the leaking ones
a batch of their own.

    unity-groups.py BATCH_SIZE MANIFEST OUTPUT

reads the manifest's lines (a target, a tab, one of its sources) and writes
one line per source: its target, its batch number and its path, tab-separated.
"""
import os
import re
import sys

CLASS_HEAD = re.compile(r'\b(?:struct|class|union|enum(?:\s+(?:class|struct))?)\s+(?:\[\[[^\]]*\]\]\s*)?(\w+)')
IDENT = re.compile(r'[A-Za-z_]\w*')
KEYWORDS = {'const', 'constexpr', 'static', 'inline', 'extern', 'volatile', 'unsigned',
            'signed', 'int', 'long', 'short', 'char', 'bool', 'float', 'double', 'void',
            'auto', 'template', 'typename', 'final', 'override', 'noexcept', 'operator',
            'thread_local', 'constinit', 'consteval', 'mutable'}


LEXEMES = re.compile(r'//[^\n]*|/\*.*?\*/|R"([^(\s]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|' + r"'(?:\\.|[^'\\\n])*'", re.S)


def strip_comments_and_strings(text):
    """The text with comments blanked (their line breaks kept) and every
    string and character literal emptied."""
    def blank(m):
        lexeme = m.group(0)
        if lexeme.startswith('/'):
            return '\n' * lexeme.count('\n') or ' '
        return '""'
    return LEXEMES.sub(blank, text)


INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def project_headers():
    """Every header of the project by its bare name (sources include them so)."""
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    found = {}
    for top in ('Source', 'tests'):
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in files:
                if name.endswith('.h'):
                    found.setdefault(name, os.path.join(folder, name))
    return found


HEADERS = None


CLOSURES = {}


def included_names(path, active=None):
    """The namespace-scope names of the project headers a file includes,
    directly or through other headers, each with the headers that declare it."""
    global HEADERS
    if HEADERS is None:
        HEADERS = project_headers()
    active = set() if active is None else active
    active.add(path)
    names = {}
    try:
        text = open(path, encoding='utf-8', errors='replace').read()
    except OSError:
        return names
    for include in INCLUDE.findall(text):
        header = HEADERS.get(os.path.basename(include))
        if header is None or header in active:
            continue
        if header not in CLOSURES:
            closure = {}
            for name, kind in scan(header)[0].items():
                closure.setdefault(name, set()).add((header, kind))
            for name, origins in included_names(header, active).items():
                closure.setdefault(name, set()).update(origins)
            CLOSURES[header] = closure
        for name, origins in CLOSURES[header].items():
            names.setdefault(name, set()).update(origins)
    return names


def collides(a, b):
    """Whether two sets of visible names (name -> (declaring file, kind)) would
    clash in one translation unit: a file-local name of one source meets a
    name the other sees, or two headers declare different types or objects of
    one name. Functions of one name in different headers are overloads."""
    if len(a) > len(b):
        a, b = b, a
    for name, origins in a.items():
        other = b.get(name)
        if other is None or other == origins:
            continue
        both = origins | other
        if any(not origin.endswith('.h') or kind != 'function' for origin, kind in both):
            return True
    return False


def scan(path):
    """Returns (names declared at namespace scope, leaks into later sources)."""
    try:
        text = open(path, encoding='utf-8', errors='replace').read()
    except OSError:
        return set(), True
    leaks = False
    body = []
    for line in strip_comments_and_strings(text).split('\n'):
        s = line.strip()
        if s.startswith('#'):
            if re.match(r'#\s*define\b', s) or re.search(r'X11/|<Xlib|<xcb', s) or re.match(r'#\s*undef\b', s):
                leaks = True
            body.append('')
            continue
        body.append(line)
    code = '\n'.join(body)
    names = {}
    stack = []          # True for a namespace brace, False for any other
    last = 0
    for m in re.finditer(r'[{};]', code):
        head = code[last:m.start()]
        last = m.end()
        at_namespace_scope = all(stack)
        c = m.group(0)
        if c == '{':
            is_namespace = bool(re.search(r'\bnamespace\b[\w:\s]*$', head)) or \
                bool(re.search(r'\bextern\s+""\s*$', head))
            if at_namespace_scope and not is_namespace:
                record(head, names, True)
            stack.append(is_namespace)
        elif c == '}':
            if stack:
                stack.pop()
        elif at_namespace_scope:
            record(head, names, False)
    return names, leaks


def record(head, names, defines):
    h = ' '.join(head.split())
    if not h or h.startswith('using namespace') or h.startswith('namespace'):
        return
    h = re.sub(r'^template\s*<.*?>\s*', '', h)
    if re.match(r'[A-Z_][A-Z0-9_]*\s*\(', h):
        return      # a macro's use, such as a test's definition
    m = CLASS_HEAD.search(h)
    if m and '(' not in h[:m.start()]:
        if defines or not re.fullmatch(r'(?:struct|class|union|enum(?:\s+(?:class|struct))?)\s+\w+', h):
            names[m.group(1)] = 'type'  # a forward declaration names nothing new
        return
    m = re.match(r'using\s+(\w+)\s*=', h)
    if m:
        names[m.group(1)] = 'type'
        return
    # A function or a variable: the last name before its parameters or initialiser.
    cut = len(h)
    for stop in ('(', '=', '[', '{'):
        k = h.find(stop)
        if k >= 0:
            cut = min(cut, k)
    before = h[:cut].rstrip()
    m = re.search(r'(::\s*)?(~?\w+)$', before)
    if m and not m.group(1) and m.group(2) not in KEYWORDS:
        # A qualified name defines a member: it cannot collide. Functions of
        # the same name in different headers are overloads.
        kind = 'function' if cut < len(h) and h[cut] == '(' else 'object'
        names.setdefault(m.group(2), kind)


def batches_of(sources, size):
    """[(batch number, source)] for one target's sources."""
    batches = []        # [visible names -> (declaring file, kind), [sources]]
    lines = []
    for source in sources:
        names, leaks = scan(source)
        visible = included_names(source)
        for name, kind in names.items():
            visible.setdefault(name, set()).add((source, kind))
        if leaks:
            batches.append([None, [source]])
            lines.append((len(batches) - 1, source))
            continue
        for index, batch in enumerate(batches):
            if batch[0] is None or len(batch[1]) >= size or collides(batch[0], visible):
                continue
            for name, origins in visible.items():
                batch[0].setdefault(name, set()).update(origins)
            batch[1].append(source)
            lines.append((index, source))
            break
        else:
            batches.append([visible, [source]])
            lines.append((len(batches) - 1, source))
    return lines


def main():
    size = int(sys.argv[1])
    targets = {}
    with open(sys.argv[2]) as manifest:
        for line in manifest:
            line = line.rstrip('\n')
            if line:
                target, source = line.split('\t', 1)
                targets.setdefault(target, []).append(source)
    with open(sys.argv[3], 'w') as f:
        for target, sources in targets.items():
            for index, source in batches_of(sources, size):
                f.write(f'{target}\t{index}\t{source}\n')


if __name__ == '__main__':
    main()
