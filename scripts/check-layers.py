#!/usr/bin/env python3
"""Lists the #include arrows between the source folders and fails on anything against the layers.

The folders are layers, each using only the ones below it:

    app        start-up, the game's menus wired to its screens, the way out
    modes      the games, the pause, the ladder, the results, the tutorial, the high scores
    menus      the menus as data, the menu loop, the options, the curtain
    board      the board, the shot, the game clock, its drawing, the side panels
    gfx        the assets, drawing, stars, prompts, screen input, splash and intro
    audio      music and the shot sound
    save       settings, records, the save file, the replay file
    platform   the machine

Outside platform/ the game sees the machine through platform/platform.h and the headers of
its vocabulary (the buttons, the replay log); the machines' own headers stay inside
platform/.

It fails on three things:
  - an include that points up;
  - a circle of files inside one folder: a file is a header and its source (shot.h and
    shot.cpp are "shot"), and the files of a folder that include one another round in a
    circle are listed with the includes that close it;
  - an upward declaration: a header of a lower layer declaring a variable or a function
    that only a higher layer defines, a link upwards that no include shows.

  scripts/check-layers.py          the arrows, then what is against the layers; status 1 if any
  scripts/check-layers.py --root D the same for the source folders under D (its tests use it)
"""
import re
import sys
from pathlib import Path

LAYERS = ["platform", "save", "audio", "gfx", "board", "menus", "modes", "app"]
# The platform headers the game may include; every other one is a machine's own.
PLATFORM_SEAM = {"platform.h", "buttons.h", "console_log.h"}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/([A-Za-z0-9_.]+)"')


# --- Circles of files inside a folder ----------------------------------------------------

def circles(edges):
    """The elementary circles of a graph {node: {node: where}}, each once, smallest first."""
    found = []
    nodes = sorted(edges)
    for start_index, start in enumerate(nodes):
        allowed = set(nodes[start_index:])  # a circle is found from its smallest node only
        path = [start]

        def walk(node):
            for nxt in sorted(edges.get(node, {})):
                if nxt == start:
                    found.append(list(path))
                elif nxt in allowed and nxt not in path:
                    path.append(nxt)
                    walk(nxt)
                    path.pop()

        walk(start)
    return sorted(found, key=lambda c: (len(c), c))


# --- Declarations and definitions ------------------------------------------------------

LEXEMES = re.compile(r'//[^\n]*|/\*.*?\*/|R"\((?:.|\n)*?\)"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)


def code_only(text):
    """The text without comments, strings, characters and preprocessor lines (lines kept)."""
    def blank(match):
        lexeme = match.group(0)
        kept = "" if lexeme.startswith("/") else lexeme[0] * 2 if lexeme[0] in "'\"" else '""'
        return kept + "\n" * lexeme.count("\n")
    return re.sub(r"^[ \t]*#[^\n]*", "", LEXEMES.sub(blank, text), flags=re.M)


IDENT = r"[A-Za-z_]\w*"
SKIPPED_HEADS = ("using ", "typedef ", "static_assert", "friend ", "return ")


def strip_template(head):
    head = head.strip()
    while head.startswith("template"):
        depth, i = 0, head.index("<")
        for i in range(i, len(head)):
            depth += {"<": 1, ">": -1}.get(head[i], 0)
            if depth == 0:
                break
        head = head[i + 1:].strip()
    return head


def function_name(head):
    """The name a declaration or definition head like `int f(int a) const` gives, or None."""
    top, depth = "", 0
    for ch in head:  # every outermost pair of parentheses emptied
        if ch == "(":
            depth += 1
            if depth == 1:
                top += "("
        elif ch == ")":
            depth -= 1
            if depth == 0:
                top += ")"
        elif depth == 0:
            top += ch
    if depth != 0:
        return None
    match = re.match(rf"^(.*?)((?:{IDENT}\s*::\s*)*{IDENT})\s*\(\)\s*((?:const|noexcept|override|->.*)\s*)*$", top, re.S)
    if not match or "=" in match.group(1) or not match.group(1).strip():
        return None
    return re.split(r"::\s*", match.group(2))[-1].strip()


def variable_name(head):
    """The name a variable declaration like `extern const T name[3]` or `T name = …` gives."""
    head = head.split("=", 1)[0]
    head = re.sub(r"\[[^\]]*\]\s*$", "", head.strip())
    match = re.search(rf"((?:{IDENT}\s*::\s*)*{IDENT})\s*$", head)
    if not match or len(head.split()) < 2:
        return None
    return re.split(r"::\s*", match.group(1))[-1].strip()


def scan(text):
    """Yields (kind, name, line, extern) for the namespace-scope declarations of a file.

    kind: "function" for a prototype, "function-body" for a definition, "variable" for a
    variable declared or defined; names inside an unnamed namespace or with `static` are
    the file's own and left out."""
    text = code_only(text)
    stack = []  # for each open brace: "ns", "anon", "body"
    head, head_line, line = "", 1, 1

    def at_namespace():
        return all(kind != "body" for kind in stack)

    def own():
        return "anon" in stack

    for ch in text:
        if ch == "\n":
            line += 1
        if not at_namespace():
            if ch == "{":
                stack.append("body")
            elif ch == "}":
                stack.pop()
            continue
        if ch == "{":
            h = strip_template(head)
            if re.match(r"^(inline\s+)?namespace\s*$", h):
                stack.append("anon")
                head = ""
            elif re.match(rf"^(inline\s+)?namespace\s+{IDENT}(\s*::\s*{IDENT})*\s*$", h) or h.startswith('extern ""'):
                stack.append("ns")
                head = ""
            else:
                name = function_name(h) if not re.match(r"^(struct|class|union|enum)\b", h) else None
                if name and not own() and not h.startswith(SKIPPED_HEADS) and not re.match(r"^static\b", h):
                    yield "function-body", name, head_line, False
                if name:
                    head = ""
                else:
                    head += " {...} "  # an initializer or a type's body: the statement goes on
                stack.append("body")
            continue
        if ch == "}":
            if stack:
                stack.pop()
            head = ""
            continue
        if ch == ";":
            h = strip_template(head)
            head = ""
            if not h or own() or h.startswith(SKIPPED_HEADS) or re.match(r"^(static|struct|class|union|enum)\b", h):
                continue
            extern = bool(re.match(r"^extern\b", h))
            h = re.sub(r"\s*\{\.\.\.\}\s*", " ", h).strip()
            name = function_name(h)
            if name:
                yield "function", name, head_line, extern
            else:
                name = variable_name(h)
                if name:
                    yield "variable", name, head_line, extern
            continue
        if not head.strip():
            head_line = line
        head += ch



def read_tree(root, rank):
    """The include arrows between folders, the includes against the layers, the includes
    inside each folder, the headers' declarations and the sources' definitions."""
    arrows, problems = {}, []
    inside = {folder: {} for folder in LAYERS}  # folder: {file: {file: where}}
    declared = []  # (folder, name, kind, where) of the headers' declarations
    defined = {}   # name: [(folder, where)] of the sources' definitions
    for folder in LAYERS:
        for path in sorted((root / folder).glob("*")) if (root / folder).is_dir() else []:
            if path.suffix not in (".h", ".cpp"):
                continue
            text = path.read_text()
            for number, line in enumerate(text.splitlines(), 1):
                match = INCLUDE.match(line)
                if not match or match.group(1) not in rank:
                    continue
                target, header = match.groups()
                where = f"{folder}/{path.name}:{number}: {line.strip()}"
                if target == "platform" and folder != "platform" and header not in PLATFORM_SEAM:
                    problems.append(f"{where}  (a machine's own header: use platform/platform.h)")
                if target == folder:
                    other = Path(header).stem
                    if other != path.stem:
                        inside[folder].setdefault(path.stem, {}).setdefault(other, f"{path.name}:{number}")
                    continue
                arrows.setdefault((folder, target), []).append(where)
                if rank[target] > rank[folder]:
                    problems.append(f"{where}  ({folder} is below {target})")
            for kind, name, number, extern in scan(text):
                where = f"{folder}/{path.name}:{number}"
                if path.suffix == ".h" and kind != "function-body":
                    declared.append((folder, name, kind, where))
                elif path.suffix == ".cpp" and (kind == "function-body" or (kind == "variable" and not extern)):
                    defined.setdefault(name, []).append((folder, where))
    return arrows, problems, inside, declared, defined


def circles_found(inside):
    """For each folder with circles, its files caught in one; and every circle, one a line."""
    caught, found = [], []
    for folder in LAYERS:
        folder_circles = circles(inside[folder])
        in_circles = sorted({name for circle in folder_circles for name in circle})
        if in_circles:
            caught.append(f"{folder}/ ({len(in_circles)} files): " + ", ".join(in_circles))
        for circle in folder_circles:
            text = f"{folder}/: {circle[0]}"
            for a, b in zip(circle, circle[1:] + circle[:1]):
                text += f" -> {b} ({inside[folder][a][b]})"
            found.append(text)
    return caught, found


def upward_declarations(declared, defined, rank):
    upward = []
    for folder, name, kind, where in declared:
        places = defined.get(name, [])
        higher = [w for f, w in places if rank[f] > rank[folder]]
        if higher and not any(rank[f] <= rank[folder] for f, _ in places):
            upward.append(f"{where}: {kind} {name}, defined above it in {', '.join(higher)}")
    return upward


def main():
    root = Path(__file__).resolve().parent.parent
    if len(sys.argv) == 3 and sys.argv[1] == "--root":
        root = Path(sys.argv[2])
    elif len(sys.argv) != 1:
        print("\n".join(__doc__.strip().splitlines()[-2:]), file=sys.stderr)
        return 2
    rank = {name: i for i, name in enumerate(LAYERS)}
    arrows, problems, inside, declared, defined = read_tree(root, rank)
    caught, found_circles = circles_found(inside)
    upward = upward_declarations(declared, defined, rank)

    print("Layers, bottom to top: " + " -> ".join(LAYERS))
    for (source, target), places in sorted(arrows.items(), key=lambda a: (-rank[a[0][0]], -rank[a[0][1]])):
        direction = "down" if rank[target] < rank[source] else "UP"
        print(f"  {source:>8} -> {target:<8} {len(places):3} includes  {direction}")
    if problems:
        print(f"\n{len(problems)} include(s) against the layers:", file=sys.stderr)
        for problem in problems:
            print("  " + problem, file=sys.stderr)
    else:
        print("Every include points down.")
    if found_circles:
        print(f"\n{len(found_circles)} circle(s) of files inside a folder (a file, then the include that"
              " leads to the next):", file=sys.stderr)
        for line in caught + found_circles:
            print("  " + line, file=sys.stderr)
    else:
        print("No folder has a circle of files.")
    if upward:
        print(f"\n{len(upward)} declaration(s) in a lower layer defined in a higher one:", file=sys.stderr)
        for line in upward:
            print("  " + line, file=sys.stderr)
    else:
        print(f"Every one of {len(declared)} declarations in the headers is defined in its layer or below.")
    return 1 if problems or found_circles or upward else 0


if __name__ == "__main__":
    sys.exit(main())
