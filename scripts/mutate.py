#!/usr/bin/env python3
"""Mutation testing of the rules code: plants one small fault at a time, rebuilds, runs the
tests that can see it, and counts the faults the tests catch.

    scripts/mutate.py --sample 400 --seed 1 --jobs 2     a seeded sample, two workers
    scripts/mutate.py --list [--only modes/]             the sites, without running anything
    scripts/mutate.py --only board/shot.cpp --sample 20  a sample from one file or folder
    scripts/mutate.py --id modes/challenge.cpp:7c57a9c182  one mutant again, by its id

What it mutates: board/, modes/, menus/, save/, gfx/screen_input.*, the replays' playback
(app/replay_playback.*), and audio/audio.* less the mixer's plumbing (PLUMBING below).
Operators, one change per mutant:
  RelationalOperator  < <=, > >=, == != swapped; && || swapped
  ArithmeticOperator  + -, * /, % to *, += -=, *= /=, ++ -- (not in a for loop's header)
  ConstantMoved       an integer literal n to n + 1 and n - 1 (0 only to 1)
  ConditionNegated    if (c), while (c) and c ? a : b with c negated
  StatementDeleted    an expression statement (a call, an assignment) replaced by {}
  TableCell           one cell of a braced table (= { ... }): a number + 1, a string with
                      its first visible character removed, a bool flipped
Left alone: comments, preprocessor lines, static_assert, string literals outside tables,
template arguments, declarations and returns.

Each worker has its own copy of the tree and build under build-mutate/wN, so the developer's
tree and build are never touched. A mutant is written into the copy, the test executable is
rebuilt (only the changed object recompiles), the tests run fail-fast with a timeout, and the
file is restored and touched so that the next build recompiles it. A mutant the unit tests
miss then meets the recorded games of tests/replays/: the game is linked and must bring every
one to the end it recorded (a save/ mutant also reads the fuzz corpora of both readers).

Survivors judged by a person go in tests/mutation-survivors.md; the ones listed there as
equivalent are counted apart. A mutant's id does not depend on line numbers: it hashes the
file, the text of the mutated line, the operator, the replacement and the occurrence.

The sample is stratified by folder: each folder gets a share of the sample proportional to
its share of the sites (at least one), drawn at random with the seed inside the folder.
Standard library only: it runs with any Python 3.8 or later.
"""

import argparse
import hashlib
import json
import os
import queue
import random
import re
import shutil
import signal
import subprocess
import sys
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WORK = os.path.join(ROOT, "build-mutate")
SURVIVORS = os.path.join(ROOT, "tests", "mutation-survivors.md")

# The rules code, by folder. Each entry is a path prefix under the root.
TARGETS = ["board/", "modes/", "menus/", "save/", "gfx/screen_input.", "audio/", "app/replay_playback."]

# Parts of the rules folders whose effect no headless test can observe: opening and closing
# the mixer, loading the files into it and the channel bookkeeping of the shot sound. The
# dummy audio driver mixes on its own thread in wall-clock time, so whether a channel plays
# is not deterministic. What stays of audio/: the track choice (seen through the platform's
# audio notes), the volume given to the mixer (read back from SDL_mixer) and trackCount.
PLUMBING = {
    "audio/audio.cpp": {
        "functions": ["openAudio", "closeAudio"],
        "lines": r"Mix_LoadMUS|Mix_LoadWAV|snprintf|char path|MusicTracks\.size|"
                 r"Mix_HaltChannel|lastShotChannel|Mix_PlayChannel|Mix_FreeChunk",
    },
}

# Left out of every mutant's run, with the reason (timings from ctest on two shared cores).
LEFT_OUT = [
    ("CallDepth.*", "soaks of a thousand games, levels and tutorials (15-21 s each); "
                    "the same paths run once each in the ordinary tests"),
    ("SecondTicker.*", "SDL's real timer thread on the wall clock (4 s); the rules see "
                       "virtual time in every other test"),
    ("InputStorm.*", "seeded random storm (3 s) that checks crashes, not rules"),
    ("*BrokenDataFile*", "every data file broken six ways (3-4 s each, 19 s in all); "
                         "checks start-up, not rules"),
]

# Suites run first for a mutant of a folder, because they most often see its faults: the
# run stops at the first failure, so a killed mutant costs less. The rest of the suites
# always run after them for a mutant still alive, so the order never changes a verdict.
FIRST = {
    "board": "Board.*:Shot.*:Cases/Shot*:Shooter.*:Firing.*:Explosion.*:Animation.*:FreePlayGame.*",
    "modes": "Ladder.*:GameModes.*:Turns.*:Grants.*:SurvivalRecord.*:Rank.*:ChallengeProgress.*:"
             "Records.*:ResultsScreen.*:Tutorial.*:Pause.*",
    "menus": "MenuLoop.*:HighScores.*:Pause.*",
    "save": "SaveFile*:StartUp.*",
    "gfx": "Volume.*:MenuLoop.*:InputBacklog.*:Shooter.*",
    "audio": "Volume.*:FreePlayGame.*:Intro.*",
    "app": "Replays.*:ReplayFile.*",
}

STATUS_JSON = {"killed": "Killed", "timeout": "Timeout", "survived": "Survived",
               "stillborn": "CompileError", "equivalent": "Ignored"}


def folder_of(path):
    return path.split("/")[0]


# ---------------------------------------------------------------------------------------
# Tokens

OPERATORS = sorted("""
>>= <<= ->* ... -> ++ -- << >> <= >= == != && || += -= *= /= %= &= |= ^= ::
+ - * / % < > = ! ~ & | ^ ? : ; , . ( ) [ ] { } #
""".split(), key=len, reverse=True)

KEYWORDS = set("""
alignas alignof and asm auto bool break case catch char char16_t char32_t class const
constexpr const_cast continue decltype default delete do double dynamic_cast else enum
explicit export extern false float for friend goto if inline int long mutable namespace new
noexcept not nullptr operator or private protected public register reinterpret_cast return
short signed sizeof static static_assert static_cast struct switch template this
thread_local throw true try typedef typeid typename union unsigned using virtual void
volatile wchar_t while size_t int8_t int16_t int32_t int64_t uint8_t uint16_t uint32_t
uint64_t ssize_t
""".split())

IDENT = re.compile(r"[A-Za-z_]\w*")
NUMBER = re.compile(r"(?:\d|\.\d)(?:[eEpP][+-]|[\w.']|)*")
INTEGER = re.compile(r"(0[xX][0-9a-fA-F']+|0[bB][01']+|\d[\d']*)([uUlL]*)$")


class Tok:
    __slots__ = ("kind", "text", "start", "end", "space_before", "space_after")

    def __init__(self, kind, text, start, end, space_before):
        self.kind, self.text, self.start, self.end = kind, text, start, end
        self.space_before, self.space_after = space_before, False

    def __repr__(self):
        return f"{self.kind}:{self.text}"


def tokenise(src):
    toks = []
    i, n = 0, len(src)
    line_start = True  # only white space so far on this line
    space = True
    while i < n:
        c = src[i]
        if c == "\n":
            line_start, space = True, True
            i += 1
            continue
        if c in " \t\r\f\v":
            space = True
            i += 1
            continue
        if src.startswith("//", i):
            i = src.find("\n", i)
            i = n if i < 0 else i
            space = True
            continue
        if src.startswith("/*", i):
            j = src.find("*/", i + 2)
            i = n if j < 0 else j + 2
            space = True
            continue
        if c == "#" and line_start:
            # A preprocessor line, with its continuations.
            while i < n:
                j = src.find("\n", i)
                j = n if j < 0 else j
                if src[i:j].rstrip().endswith("\\"):
                    i = j + 1
                    continue
                i = j
                break
            continue
        line_start = False
        start = i
        m = re.match(r'(?:u8|u|U|L)?R"([^(\s]*)\(', src[i:i + 40])
        if m:
            close = ")" + m.group(1) + '"'
            j = src.find(close, i + m.end())
            i = n if j < 0 else j + len(close)
            toks.append(Tok("string", src[start:i], start, i, space))
        elif c in "\"'" or (c in "uUL" and re.match(r"(?:u8|u|U|L)[\"']", src[i:i + 3])):
            while src[i] not in "\"'":
                i += 1
            quote = src[i]
            i += 1
            while i < n and src[i] != quote:
                i += 2 if src[i] == "\\" else 1
            i += 1
            toks.append(Tok("string" if quote == '"' else "char", src[start:i], start, i, space))
        elif c.isdigit() or (c == "." and i + 1 < n and src[i + 1].isdigit()):
            m = NUMBER.match(src, i)
            i = m.end()
            toks.append(Tok("number", src[start:i], start, i, space))
        elif c.isalpha() or c == "_":
            m = IDENT.match(src, i)
            i = m.end()
            toks.append(Tok("ident", src[start:i], start, i, space))
        else:
            for op in OPERATORS:
                if src.startswith(op, i):
                    break
            else:
                op = c
            i += len(op)
            toks.append(Tok("op", op, start, i, space))
        space = False
    for a, b in zip(toks, toks[1:]):
        a.space_after = b.space_before
    if toks:
        toks[-1].space_after = True
    return toks


# ---------------------------------------------------------------------------------------
# Sites

class Site:
    __slots__ = ("path", "op", "start", "end", "original", "replacement", "line", "col",
                 "end_line", "end_col", "line_text", "id")


def line_col(line_starts, offset):
    import bisect
    li = bisect.bisect_right(line_starts, offset) - 1
    return li + 1, offset - line_starts[li] + 1


def find_sites(path, src):
    toks = tokenise(src)
    n = len(toks)
    T = [t.text for t in toks]
    K = [t.kind for t in toks]

    # Brackets: the match of each, and the innermost bracket around each token.
    match = [-1] * n
    parent = [-1] * n
    stack = []
    for i, t in enumerate(T):
        parent[i] = stack[-1] if stack else -1
        if K[i] != "op":
            continue
        if t in "([{":
            stack.append(i)
        elif t in ")]}":
            if stack:
                j = stack.pop()
                match[i], match[j] = j, i
            parent[i] = stack[-1] if stack else -1

    skip = [False] * n

    # Template arguments: a "<" glued to a name, closed by a ">" before anything that only
    # an expression could hold.
    in_template = [False] * n
    for i in range(1, n):
        if T[i] != "<" or K[i - 1] != "ident" or toks[i].space_before:
            continue
        depth, j = 1, i + 1
        while j < n and depth:
            t = T[j]
            if t == "<":
                depth += 1
            elif t == ">":
                depth -= 1
            elif t == ">>":
                depth -= 2
            elif t in (";", "{", "}", "&&", "||", "?", "=", "==", "!=", "<=", ">="):
                break
            elif t in "([" and match[j] > j:
                j = match[j]
            elif t in ")]":
                break
            j += 1
        if depth <= 0:
            for k in range(i, j):
                in_template[k] = True

    # static_assert, and the operators that "operator" names.
    for i in range(n):
        if T[i] == "static_assert":
            j = i
            while j < n and T[j] != ";":
                skip[j] = True
                j += 1
        if T[i] == "operator" and i + 1 < n:
            skip[i + 1] = True

    # Enumerators are names, not rules; an array's extent in a declaration only sizes it.
    for i in range(n):
        if T[i] == "{" and match[i] > i:
            j = i - 1
            while j >= 0 and j > i - 8 and T[j] not in (";", "{", "}", ")", "="):
                if T[j] == "enum":
                    for k in range(i, match[i] + 1):
                        skip[k] = True
                    break
                j -= 1
        if (T[i] == "[" and i + 2 < n and K[i + 1] == "number" and T[i + 2] == "]" and
                i >= 2 and K[i - 1] == "ident" and K[i - 2] in ("ident",) and
                i + 3 < n and T[i + 3] in ("=", ";", "{", "[")):
            skip[i + 1] = True

    # The mixer's plumbing.
    plumbing = PLUMBING.get(path, {})
    for i in range(n - 1):
        if T[i] in plumbing.get("functions", ()) and T[i + 1] == "(" and i + 1 < n:
            close = match[i + 1]
            if close > 0 and close + 1 < n and T[close + 1] == "{":
                for k in range(i, match[close + 1] + 1):
                    skip[k] = True
    if plumbing.get("lines"):
        pat = re.compile(plumbing["lines"])
        lines = src.split("\n")
        line_starts = [0]
        for ln in lines:
            line_starts.append(line_starts[-1] + len(ln) + 1)
        bad = {k for k, ln in enumerate(lines) if pat.search(ln)}
        for i in range(n):
            if line_col(line_starts, toks[i].start)[0] - 1 in bad:
                skip[i] = True

    # Braces: a table (= { ... } and the rows inside it), a block of statements, or other.
    brace = {}
    for i in range(n):
        if T[i] != "{" or K[i] != "op":
            continue
        p = T[i - 1] if i else ""
        outer = parent[i]
        if p == "=":
            brace[i] = "table"
        elif p in ("{", ",") and outer >= 0 and brace.get(outer) == "table":
            brace[i] = "table"
        elif p in (")", "]", "else", "do", "try", ";", "}", "const", "noexcept", "mutable",
                   "override") or (p == "{" and brace.get(outer) == "block") or \
                (p == ":" and i >= 2 and T[i - 2] in ("default",)) :
            brace[i] = "block"
        elif p == ":":
            brace[i] = "block"  # after a case label
        else:
            brace[i] = "other"

    # Parentheses of control statements, and the for loops' headers.
    control = {}
    in_for = [False] * n
    for i in range(1, n):
        if T[i] == "(" and K[i - 1] == "ident" and T[i - 1] in ("if", "while", "for", "switch"):
            control[i] = T[i - 1]
            if T[i - 1] == "for":
                for k in range(i, match[i] + 1):
                    in_for[k] = True
        if T[i] == "(" and T[i - 1] == "constexpr" and i >= 2 and T[i - 2] == "if":
            control[i] = "if"

    # Colons of case and default labels.
    label_colon = set()
    for i in range(n):
        if T[i] in ("case", "default"):
            j = i + 1
            while j < n and T[j] != ":":
                if T[j] in "([" and match[j] > j:
                    j = match[j]
                j += 1
            label_colon.add(j)

    def in_block(i):
        b = parent[i]
        return b >= 0 and T[b] == "{" and brace.get(b) == "block"

    def statement_start(i):
        if not i or not in_block(i):
            return False
        p = T[i - 1]
        if p in (";", "else", "do"):
            return True
        if p == "{":
            return brace.get(i - 1) == "block"
        if p == "}":
            return True
        if p == ")":
            return match[i - 1] in control
        if p == ":":
            return (i - 1) in label_colon
        return False

    def end_of_statement(i):
        j = i
        while j < n:
            t = T[j]
            if t == ";":
                return j
            if t in "([{" and K[j] == "op":
                if match[j] < 0:
                    return -1
                j = match[j]
            elif t in ")]}" and K[j] == "op":
                return -1
            j += 1
        return -1

    sites = []

    def add(op, a, b, replacement):
        s = Site()
        s.path, s.op = path, op
        s.start, s.end = toks[a].start, toks[b].end
        s.original = src[s.start:s.end]
        s.replacement = replacement
        sites.append(s)

    def spaced(i):
        return toks[i].space_before and toks[i].space_after

    swaps = {"<": "<=", "<=": "<", ">": ">=", ">=": ">", "==": "!=", "!=": "==",
             "&&": "||", "||": "&&"}
    arith = {"+": "-", "-": "+", "*": "/", "/": "*", "%": "*", "+=": "-=", "-=": "+=",
             "*=": "/=", "/=": "*="}

    for i in range(n):
        if skip[i] or in_template[i]:
            continue
        t, k = T[i], K[i]
        enclosing = parent[i]
        cell = (enclosing >= 0 and brace.get(enclosing) == "table" and
                i + 1 < n and T[i + 1] in (",", "}"))
        if k == "op":
            if t in swaps and spaced(i):
                add("RelationalOperator", i, i, swaps[t])
            elif t in arith and spaced(i):
                add("ArithmeticOperator", i, i, arith[t])
            elif t in ("++", "--") and not in_for[i]:
                add("ArithmeticOperator", i, i, "--" if t == "++" else "++")
            elif t == "-" and cell and T[i - 1] in ("{", ",") and K[i + 1] == "number":
                pass  # a negative cell: see the number
            elif t == "?":
                j = i - 1
                while j >= 0:
                    u = T[j]
                    if u in ")]}" and K[j] == "op" and match[j] >= 0:
                        j = match[j] - 1
                        continue
                    if u in ("(", "[", "{", ",", ";", "=", "+=", "-=", "*=", "/=", "|=",
                             "&=", "return", "?", ":", "<<"):
                        break
                    j -= 1
                if j + 1 < i:
                    a, b = j + 1, i - 1
                    add("ConditionNegated", a, b, "!(" + src[toks[a].start:toks[b].end] + ")")
            elif t == "(" and i in control and control[i] in ("if", "while"):
                a, b = i + 1, match[i] - 1
                if b < a:
                    continue
                for j in range(a, b + 1):
                    if T[j] == ";" and parent[j] == i:
                        a = j + 1
                # A declaration in the condition cannot be negated.
                first = [j for j in range(a, min(b + 1, a + 6))]
                decl = False
                if first and (T[first[0]] in KEYWORDS and T[first[0]] not in
                              ("true", "false", "nullptr", "this", "sizeof")):
                    decl = True
                j = a
                while j + 2 <= b and K[j] == "ident" and T[j + 1] == "::":
                    j += 2
                if j + 1 <= b and K[j] == "ident" and (K[j + 1] == "ident" or (
                        T[j + 1] in ("&", "*") and j + 2 <= b and K[j + 2] == "ident"
                        and not toks[j + 1].space_after)):
                    decl = True
                if not decl and a <= b:
                    add("ConditionNegated", a, b, "!(" + src[toks[a].start:toks[b].end] + ")")
        elif k == "number":
            m = INTEGER.match(t)
            if not m:
                continue
            digits, suffix = m.group(1).replace("'", ""), m.group(2)
            if digits.lower().startswith("0x"):
                value, fmt = int(digits, 16), lambda v: hex(v)
            elif digits.lower().startswith("0b"):
                value, fmt = int(digits, 2), lambda v: bin(v)
            elif len(digits) > 1 and digits.startswith("0"):
                value, fmt = int(digits, 8), lambda v: "0" + oct(v)[2:]
            else:
                value, fmt = int(digits), str
            if cell and T[i - 1] in ("{", ","):
                add("TableCell", i, i, fmt(value + 1) + suffix)
            elif cell and T[i - 1] == "-" and i >= 2 and T[i - 2] in ("{", ","):
                add("TableCell", i - 1, i, str(-value + 1) + suffix)
            else:
                add("ConstantMoved", i, i, fmt(value + 1) + suffix)
                if value > 0:
                    add("ConstantMoved", i, i, fmt(value - 1) + suffix)
        elif k == "string" and cell and T[i - 1] in ("{", ","):
            body = t[t.index('"') + 1:-1]
            vis = re.search(r"[^\s\\]", body)
            if vis and not (vis.start() and body[vis.start() - 1] == "\\"):
                new = body[:vis.start()] + body[vis.start() + 1:]
            else:
                new = body + "X"
            add("TableCell", i, i, t[:t.index('"') + 1] + new + '"')
        elif k == "ident" and t in ("true", "false") and cell and T[i - 1] in ("{", ","):
            add("TableCell", i, i, "false" if t == "true" else "true")

        # An expression statement: a call or an assignment, deleted whole.
        if k == "ident" and t not in KEYWORDS and statement_start(i):
            j = i
            while j + 2 < n and K[j] == "ident" and T[j + 1] == "::" and K[j + 2] == "ident":
                j += 2
            nxt = T[j + 1] if j + 1 < n else ""
            if nxt in ("(", ".", "->", "[", "=", "+=", "-=", "*=", "/=", "|=", "&=", "++",
                       "--"):
                end = end_of_statement(i)
                if end > 0 and not any(skip[i:end + 1]):
                    add("StatementDeleted", i, end, "{}")
        elif k == "op" and t in ("++", "--") and statement_start(i) and not skip[i]:
            end = end_of_statement(i)
            if end > 0:
                add("StatementDeleted", i, end, "{}")

    # Positions and ids.
    line_starts = [0]
    for ln in src.split("\n"):
        line_starts.append(line_starts[-1] + len(ln) + 1)
    lines = src.split("\n")
    seen = {}
    sites.sort(key=lambda s: (s.start, s.end, s.op, s.replacement))
    for s in sites:
        s.line, s.col = line_col(line_starts, s.start)
        s.end_line, s.end_col = line_col(line_starts, s.end)
        s.line_text = lines[s.line - 1]
        key = (" ".join(s.line_text.split()), s.op, s.original, s.replacement)
        occurrence = seen.get(key, 0)
        seen[key] = occurrence + 1
        h = hashlib.sha1("\0".join(key + (str(occurrence),)).encode()).hexdigest()[:10]
        s.id = f"{path}:{h}"
    return sites


def source_files(only):
    found = []
    for dirpath, dirnames, filenames in os.walk(ROOT):
        rel_dir = os.path.relpath(dirpath, ROOT)
        if rel_dir == ".":
            dirnames[:] = [d for d in dirnames if d in {t.split("/")[0] for t in TARGETS}]
            continue
        for f in filenames:
            rel = os.path.join(rel_dir, f).replace(os.sep, "/")
            if not rel.endswith((".cpp", ".h")):
                continue
            if any(rel.startswith(t) for t in TARGETS) and (not only or rel.startswith(only)):
                found.append(rel)
    return sorted(found)


def all_sites(only):
    sites = []
    for rel in source_files(only):
        with open(os.path.join(ROOT, rel), encoding="utf-8") as f:
            sites += find_sites(rel, f.read())
    return sites


def stratified_sample(sites, size, seed):
    rng = random.Random(seed)
    by_folder = {}
    for s in sites:
        by_folder.setdefault(folder_of(s.path), []).append(s)
    if size >= len(sites):
        return list(sites)
    total = len(sites)
    shares = {f: size * len(v) / total for f, v in by_folder.items()}
    counts = {f: max(1, int(x)) for f, x in shares.items()}
    rest = sorted(by_folder, key=lambda f: shares[f] - int(shares[f]), reverse=True)
    k = 0
    while sum(counts.values()) < size and rest:
        f = rest[k % len(rest)]
        if counts[f] < len(by_folder[f]):
            counts[f] += 1
        k += 1
    chosen = []
    for f in sorted(by_folder):
        chosen += rng.sample(by_folder[f], min(counts[f], len(by_folder[f])))
    return chosen


# ---------------------------------------------------------------------------------------
# The judged survivors

ENTRY = re.compile(r"^\s*[-*]\s*`([^`\s]+:[0-9a-f]{10})`(.*)$")


def read_judged():
    judged = {}
    if not os.path.exists(SURVIVORS):
        return judged
    with open(SURVIVORS, encoding="utf-8") as f:
        for line in f:
            m = ENTRY.match(line)
            if m:
                rest = m.group(2)
                kind = "equivalent" if re.search(r"\bequivalent\b", rest, re.I) else "killed"
                judged[m.group(1)] = (kind, rest.strip())
    return judged


# ---------------------------------------------------------------------------------------
# Scratch copies and builds

def tree_files():
    try:
        out = subprocess.run(["git", "-C", ROOT, "ls-files", "-co", "--exclude-standard", "-z"],
                             check=True, capture_output=True).stdout.decode()
        files = [f for f in out.split("\0") if f]
    except (OSError, subprocess.CalledProcessError):
        files = []
        for dirpath, dirnames, filenames in os.walk(ROOT):
            dirnames[:] = [d for d in dirnames if not d.startswith(("build", ".git"))]
            files += [os.path.relpath(os.path.join(dirpath, f), ROOT) for f in filenames]
    return [f for f in files if not f.startswith("build") and os.path.isfile(os.path.join(ROOT, f))]


def sync_tree(dest):
    """Makes dest a copy of the tree, rewriting only the files that differ, so that the
    copy's build stays incremental."""
    wanted = set(tree_files())
    for rel in wanted:
        a, b = os.path.join(ROOT, rel), os.path.join(dest, rel)
        with open(a, "rb") as f:
            data = f.read()
        if os.path.exists(b):
            with open(b, "rb") as f:
                if f.read() == data:
                    continue
        os.makedirs(os.path.dirname(b), exist_ok=True)
        shutil.copy2(a, b)
        os.utime(b)
    for dirpath, dirnames, filenames in os.walk(dest):
        rel_dir = os.path.relpath(dirpath, dest)
        if rel_dir == ".":
            dirnames[:] = [d for d in dirnames if d != "build"]
        for f in filenames:
            rel = os.path.normpath(os.path.join(rel_dir, f))
            if rel not in wanted:
                os.remove(os.path.join(dirpath, f))


def build_env():
    env = dict(os.environ)
    if shutil.which("ccache"):
        # The copies build with the same relative paths as the developer's tree.
        env["CCACHE_BASEDIR"] = ROOT
        env["CCACHE_NOHASHDIR"] = "1"
    return env


def run(cmd, cwd, timeout, log):
    """Runs cmd in its own process group; returns (exit code or None on timeout, seconds)."""
    t0 = time.time()
    with open(log, "wb") as out:
        p = subprocess.Popen(cmd, cwd=cwd, stdout=out, stderr=subprocess.STDOUT,
                             env=build_env(), start_new_session=True)
        try:
            code = p.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            os.killpg(p.pid, signal.SIGKILL)
            p.wait()
            code = None
    return code, time.time() - t0


def gtest_filter(positive, negative):
    neg = ":".join(pat for pat, _ in LEFT_OUT)
    if negative:
        neg += ":" + negative
    return f"--gtest_filter={positive}-{neg}"


class Worker:
    def __init__(self, index):
        self.index = index
        self.dir = os.path.join(WORK, f"w{index}")
        self.build = os.path.join(self.dir, "build")
        self.log = os.path.join(self.dir, "last.log")
        self.timeout = None
        self.build_jobs = 1

    def setup(self):
        os.makedirs(self.dir, exist_ok=True)
        sync_tree(self.dir)
        # Indexes checked by the standard containers: a mutant that reads past the end of a
        # vector or an array stops there, as it does in the sanitizer build, instead of
        # reading whatever lies beyond.
        cmd = ["cmake", "-S", self.dir, "-B", self.build, "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
               "-DQUOPZ_TESTS=ON", "-DCMAKE_CXX_FLAGS=-D_GLIBCXX_ASSERTIONS"]
        if shutil.which("ccache"):
            cmd.append("-DCMAKE_CXX_COMPILER_LAUNCHER=ccache")
        if shutil.which("ninja") and not os.path.exists(os.path.join(self.build, "CMakeCache.txt")):
            cmd += ["-G", "Ninja"]
        code, _ = run(cmd, self.dir, 600, self.log)
        if code != 0:
            sys.exit(f"w{self.index}: cmake failed, see {self.log}")
        if not self.compile(["quopz_tests", "save_reader_replay", "replay_reader_replay", "quopz"],
                            3600):
            sys.exit(f"w{self.index}: the unmutated tree does not build, see {self.log}")

    def compile(self, targets, timeout=1800):
        code, _ = run(["cmake", "--build", self.build, f"-j{self.build_jobs}", "--target"] + targets,
                      self.dir, timeout, self.log)
        return code == 0

    def stages(self, folder):
        """The runs that judge a mutant of folder, in order, as (name, command, folder to
        run in, targets to build first)."""
        tests = os.path.join(self.build, "tests")
        exe = os.path.join(self.build, "quopz_tests")
        common = [exe, "--gtest_fail_fast", "--gtest_brief=1"]
        first = FIRST.get(folder, "")
        out = []
        if first:
            out.append(("gtest first", common + [gtest_filter(first, "")], tests, []))
        if folder == "save":
            out.append(("save corpus", [os.path.join(self.build, "save_reader_replay"),
                                        os.path.join(self.dir, "fuzz", "corpus")], tests, []))
            out.append(("replay reader corpus",
                        [os.path.join(self.build, "replay_reader_replay"),
                         os.path.join(self.dir, "fuzz", "replay_corpus")], tests,
                        ["replay_reader_replay"]))
        out.append(("gtest rest", common + [gtest_filter("*", first)], tests, []))
        # Last, as the dearest: every recorded game of the corpus must still come to the end
        # it recorded. A fault the unit tests miss (a level's target, a bound of the board)
        # changes some game's outcome. The game itself is linked only for a mutant that
        # lived through the rest.
        out.append(("replay corpus",
                    [os.path.join(self.dir, "tests", "verify_replays.sh"),
                     os.path.join(self.build, "quopz"), os.path.join(self.dir, "tests", "replays")],
                    tests, ["quopz"]))
        return out

    def test(self, folder, timeout):
        """Returns (verdict, reason): killed, timeout, survived, or stillborn when a target
        of a later stage does not build."""
        deadline = time.time() + timeout
        for name, cmd, cwd, targets in self.stages(folder):
            left = deadline - time.time()
            if left <= 0:
                return "timeout", name
            if targets and not self.compile(targets, max(1, int(left))):
                return "stillborn", f"{name}: the game does not build"
            code, _ = run(cmd, cwd, left, self.log)
            if code is None:
                return "timeout", name
            if code != 0:
                return "killed", first_failure(self.log) or f"{name}: exit {code}"
        return "survived", ""

    def baseline(self):
        """Runs every stage once on the unmutated tree (a save/ mutant's stages are all of
        them) and returns the seconds it took."""
        t0 = time.time()
        verdict, reason = self.test("save", 3600)
        if verdict != "survived":
            sys.exit(f"w{self.index}: the tests fail without any mutant ({reason}), "
                     f"see {self.log}")
        return time.time() - t0

    def try_mutant(self, site, src):
        path = os.path.join(self.dir, site.path)
        mutated = src[:site.start] + site.replacement + src[site.end:]
        folder = folder_of(site.path)
        t0 = time.time()
        try:
            with open(path, "w", encoding="utf-8") as f:
                f.write(mutated)
            targets = ["quopz_tests"] + (["save_reader_replay"] if folder == "save" else [])
            if not self.compile(targets):
                return "stillborn", "", time.time() - t0
            verdict, reason = self.test(folder, self.timeout)
            return verdict, reason, time.time() - t0
        finally:
            with open(path, "w", encoding="utf-8") as f:
                f.write(src)
            os.utime(path)  # newer than the mutant's object: the next build recompiles it


def first_failure(log):
    try:
        with open(log, encoding="utf-8", errors="replace") as f:
            for line in f:
                if line.startswith("[  FAILED  ]"):
                    return line[12:].strip().split(" (")[0]
                if "FAILED" in line or "Assertion" in line or "Segmentation" in line:
                    return line.strip()[:120]
    except OSError:
        pass
    return ""


# ---------------------------------------------------------------------------------------
# Reports

def describe(site):
    mutated_line = (site.line_text[:site.col - 1] + site.replacement +
                    (site.line_text[site.col - 1 + len(site.original):]
                     if site.end_line == site.line else " ..."))
    return site.line_text.strip(), mutated_line.strip()


def print_table(results):
    rows = {}
    for site, status, _, _ in results:
        r = rows.setdefault(folder_of(site.path), dict.fromkeys(STATUS_JSON, 0))
        r[status] += 1
    header = f"{'folder':<8} {'tried':>6} {'killed':>7} {'timeout':>8} {'survived':>9} " \
             f"{'equivalent':>11} {'stillborn':>10} {'kill rate':>10}"
    print(header)
    print("-" * len(header))
    total = dict.fromkeys(STATUS_JSON, 0)
    for folder in sorted(rows) + ["total"]:
        r = total if folder == "total" else rows[folder]
        if folder != "total":
            for k in total:
                total[k] += r[k]
        tried = sum(r.values())
        counted = tried - r["stillborn"] - r["equivalent"]
        rate = f"{100 * (r['killed'] + r['timeout']) / counted:.1f} %" if counted else "-"
        print(f"{folder:<8} {tried:>6} {r['killed']:>7} {r['timeout']:>8} {r['survived']:>9} "
              f"{r['equivalent']:>11} {r['stillborn']:>10} {rate:>10}")
    print("kill rate = (killed + timeout) / (tried - stillborn - equivalent)")


def write_json(results, sources):
    files = {}
    for site, status, reason, _ in results:
        entry = files.setdefault(site.path, {"language": "cpp", "source": sources[site.path],
                                             "mutants": []})
        mutant = {"id": site.id, "mutatorName": site.op, "replacement": site.replacement,
                  "location": {"start": {"line": site.line, "column": site.col},
                               "end": {"line": site.end_line, "column": site.end_col}},
                  "status": STATUS_JSON[status]}
        if reason:
            mutant["statusReason"] = reason
        entry["mutants"].append(mutant)
    report = {"schemaVersion": "1", "thresholds": {"high": 90, "low": 75}, "files": files}
    out = os.path.join(WORK, "mutation-report.json")
    with open(out, "w", encoding="utf-8") as f:
        json.dump(report, f, indent=1)
    return out


# ---------------------------------------------------------------------------------------

def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--sample", type=int, default=0, help="mutants to try (0: every site)")
    ap.add_argument("--seed", type=int, default=1, help="seed of the sample")
    ap.add_argument("--jobs", type=int, default=1, help="workers, each with its own copy")
    ap.add_argument("--only", default="", help="only files under this path prefix")
    ap.add_argument("--list", action="store_true", help="list the sites and stop")
    ap.add_argument("--id", action="append", default=[],
                    help="try only the mutant with this id (repeatable): does a new test kill it?")
    args = ap.parse_args()

    sites = all_sites(args.only)
    sources = {}
    for s in sites:
        if s.path not in sources:
            with open(os.path.join(ROOT, s.path), encoding="utf-8") as f:
                sources[s.path] = f.read()
    per_folder = {}
    for s in sites:
        per_folder[folder_of(s.path)] = per_folder.get(folder_of(s.path), 0) + 1
    print(f"{len(sites)} mutation sites in {len(sources)} files: " +
          ", ".join(f"{f} {c}" for f, c in sorted(per_folder.items())))
    chosen = stratified_sample(sites, args.sample, args.seed) if args.sample else list(sites)
    if args.id:
        chosen = [s for s in sites if s.id in args.id]
        missing = set(args.id) - {s.id for s in chosen}
        if missing:
            sys.exit("no such mutant (the line changed?): " + ", ".join(sorted(missing)))
    chosen.sort(key=lambda s: (s.path, s.start, s.op, s.replacement))
    if args.sample:
        print(f"sample: {len(chosen)} mutants, seed {args.seed}, stratified by folder")

    if args.list:
        for s in chosen:
            before, after = describe(s)
            print(f"{s.id}  {s.path}:{s.line}:{s.col}  {s.op}  {s.original!r} -> {s.replacement!r}")
        return

    print("left out of every run:")
    for pat, why in LEFT_OUT:
        print(f"  {pat}: {why}")
    judged = read_judged()

    os.makedirs(WORK, exist_ok=True)
    workers = [Worker(i) for i in range(max(1, args.jobs))]
    for w in workers:
        # The workers share the cores: each builds with its part of them.
        w.build_jobs = max(1, (os.cpu_count() or 1) // len(workers))
    t0 = time.time()
    print(f"setting up {len(workers)} scratch build(s) under {os.path.relpath(WORK, ROOT)}/ ...",
          flush=True)
    threads = [threading.Thread(target=w.setup) for w in workers]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    base = workers[0].baseline()
    timeout = max(60.0, 4 * base)
    for w in workers:
        w.timeout = timeout
    print(f"set up in {time.time() - t0:.0f} s; tests without mutants {base:.0f} s, "
          f"timeout per mutant {timeout:.0f} s", flush=True)

    # The mutants run in a seeded random order, so that a run stopped early (Ctrl-C, or
    # SIGTERM) still reports a fair sample of every folder rather than the first files.
    order = list(chosen)
    random.Random(args.seed).shuffle(order)
    todo = queue.Queue()
    for s in order:
        todo.put(s)
    stopping = threading.Event()
    for sig in (signal.SIGINT, signal.SIGTERM):
        signal.signal(sig, lambda *_: stopping.set())
    results = []
    lock = threading.Lock()
    t_run = time.time()

    def work(w):
        while not stopping.is_set():
            try:
                s = todo.get_nowait()
            except queue.Empty:
                return
            verdict, reason, secs = w.try_mutant(s, sources[s.path])
            if verdict == "survived" and judged.get(s.id, ("",))[0] == "equivalent":
                verdict = "equivalent"
            with lock:
                results.append((s, verdict, reason, secs))
                print(f"[{len(results)}/{len(chosen)}] {verdict:<10} {s.path}:{s.line} "
                      f"{s.op} {s.original!r} -> {s.replacement!r}  ({secs:.0f} s)"
                      + (f"  {reason}" if reason and verdict != "survived" else ""), flush=True)

    threads = [threading.Thread(target=work, args=(w,)) for w in workers]
    for t in threads:
        t.start()
    for t in threads:
        while t.is_alive():
            t.join(0.5)
    elapsed = time.time() - t_run
    if stopping.is_set():
        print(f"\nstopped early: {len(results)} of {len(chosen)} mutants tried, in a random order")

    results.sort(key=lambda r: (r[0].path, r[0].start))
    print()
    print_table(results)
    print(f"{len(results)} mutants in {elapsed:.0f} s with {len(workers)} worker(s): "
          f"{elapsed * len(workers) / max(1, len(results)):.1f} s per mutant per worker")
    survivors = [r for r in results if r[1] == "survived"]
    if survivors:
        print(f"\nsurvivors ({len(survivors)}):")
        for s, _, _, _ in survivors:
            before, after = describe(s)
            note = judged.get(s.id)
            print(f"- `{s.id}` {s.path}:{s.line} {s.op}")
            print(f"    {before}")
            print(f"    {after}")
            if note:
                print(f"    listed in tests/mutation-survivors.md as killed, but survived: {note[1]}")
    stale = [r for r in results if r[1] in ("killed", "timeout")
             and judged.get(r[0].id, ("",))[0] == "equivalent"]
    for s, _, reason, _ in stale:
        print(f"note: {s.id} ({s.path}:{s.line}) is listed as equivalent but was killed: {reason}")
    print(f"\nreport: {os.path.relpath(write_json(results, sources), ROOT)}")


if __name__ == "__main__":
    main()
