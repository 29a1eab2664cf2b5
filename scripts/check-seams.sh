#!/usr/bin/env bash
# Fails when a seam leaves one of its functions to its headless default without saying so.
# A seam is a class that a lower layer owns and the program's start-up fills: one with a
# `X& TheX()` or a `SetX(X&)` / `SetX(X*)`. Every virtual of a seam that has a body (the
# default) must be overridden by a class of the program's own code derived from the seam,
# or carry in the comment on or right above its declaration the words
#   "The default is the program's:"
# followed by why. A class in test code that overrides a function with neither fails too:
# its test would pass on behaviour the running program does not have.
# With a folder given, the tree there is checked instead of this one.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
python3 - <<'EOF'
import bisect, os, re, sys

PROGRAM = ["host", "toolbox", "machine", "framework", "shell", "blockcall", "draw", "model",
           "devtools", "runtime", "dialogs", "modelwindow", "plot", "app"]
OTHERS = ["testsupport", "bench", "fuzz", "examples", "tools"]
MARK = "The default is the program's:"


def is_test(path):
    return "/tests/" in "/" + path or path.split("/")[0] in OTHERS


TOKENS = re.compile(r'R"([^(\s]*)\(.*?\)\1"|//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n]){1,4}\'',
                    re.S)


def strip(text):
    """The text with comments and literals blanked (newlines kept), and each line's comments."""
    code, notes, last, line = [], {}, 0, 1
    for m in TOKENS.finditer(text):
        code.append(text[last:m.start()])
        line += text.count("\n", last, m.start())
        chunk = m.group(0)
        if chunk.startswith("//") or chunk.startswith("/*"):
            for k, part in enumerate(chunk.lstrip("/*").split("\n")):
                notes.setdefault(line + k, []).append(part)
            code.append(re.sub(r"[^\n]", " ", chunk))
        else:
            code.append(chunk[0] + re.sub(r"[^\n]", " ", chunk[1:-1]) + chunk[-1])
        line += chunk.count("\n")
        last = m.end()
    code.append(text[last:])
    return "".join(code), notes


CLASS = re.compile(r"\b(class|struct)\s+(?:\[\[[^\]]*\]\]\s*)?(\w+)\s*(?:final\s*)?(?::([^{;()]*))?\{")
SKIP = re.compile(r"^\s*(class|struct|enum|union|using|typedef|friend|template|static_assert)\b")


BRACES = re.compile(r"[{}]")
MARKS = re.compile(r"[{;:]")


def matching(code, at):
    """Index just past the brace that closes the one at `at`."""
    depth = 0
    for m in BRACES.finditer(code, at):
        depth += 1 if m.group(0) == "{" else -1
        if depth == 0:
            return m.end()
    return len(code)


def members(code, start, end):
    """(text, offset) of each member declaration in a class body."""
    out, k, begin = [], start, start
    while True:
        m = MARKS.search(code, k, end)
        if m is None:
            break
        k = m.start()
        c = m.group(0)
        if c == "{":
            k = matching(code, k)
            rest = code[k:end].lstrip()
            if rest.startswith(";"):
                k = code.index(";", k) + 1
            out.append((code[begin:k], begin))
            begin = k
            continue
        if c == ";":
            out.append((code[begin:k + 1], begin))
            begin = k + 1
        elif re.search(r"\b(public|protected|private)\s*$", code[begin:k]) and code[k + 1:k + 2] != ":" \
                and code[k - 1:k] != ":":
            begin = k + 1
        k += 1
    return out


def function_name(decl):
    depth = 0
    for m in re.finditer(r"[<>()]|\w+", decl):
        t = m.group(0)
        if t == "<":
            depth += 1
        elif t == ">":
            depth -= 1
        elif t == "(" and depth <= 0:
            names = re.findall(r"~?\w+", decl[:m.start()])
            return names[-1] if names else None
    return None


classes = []     # dicts: name, path, bases, virtuals {name: (line, pure, has_body)}, overrides
seams = set()
for top in PROGRAM + OTHERS:
    for folder, _, files in os.walk(top):
        for f in files:
            if not f.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, f)
            text = open(path, encoding="utf-8", errors="replace").read()
            code, notes = strip(text)
            breaks = [m.start() for m in re.finditer("\n", code)]
            lines = code.split("\n")
            line_of = lambda offset: bisect.bisect_left(breaks, offset) + 1
            if not is_test(path):
                for m in re.finditer(r"\b(\w+)\s*&\s*The\w*\s*\(\s*\)", code):
                    seams.add(m.group(1))
                for m in re.finditer(r"\bvoid\s+Set(\w+)\s*\(\s*(\w+)\s*[&*]", code):
                    if m.group(1) == m.group(2):
                        seams.add(m.group(1))
            for m in CLASS.finditer(code):
                body_start = m.end()
                body_end = matching(code, m.end() - 1) - 1
                bases = []
                for b in (m.group(3) or "").split(","):
                    b = re.sub(r"<.*", "", b)
                    words = re.findall(r"\w+", b.replace("public", "").replace("private", "")
                                       .replace("protected", "").replace("virtual", ""))
                    if words:
                        bases.append(words[-1])
                record = {"name": m.group(2), "path": path, "bases": bases, "virtuals": {},
                          "overrides": set()}
                for decl, at in members(code, body_start, body_end):
                    if SKIP.match(decl):
                        continue
                    head = decl.split("{", 1)[0]
                    virtual = re.search(r"\bvirtual\b", head)
                    override = re.search(r"\)\s*(const\s*)?(noexcept\s*)?(override|final)\b", head)
                    if not (virtual or override):
                        continue
                    name = function_name(head)
                    if name is None or name.startswith("~"):
                        continue
                    if override or not virtual:
                        record["overrides"].add(name)
                        continue
                    line = line_of(at + len(decl) - len(decl.lstrip()))
                    last = line_of(at + len(head.rstrip()))
                    pure = re.search(r"=\s*0\s*;?\s*$", head) is not None
                    l = line
                    while l - 1 in notes and not lines[l - 2].strip():
                        l -= 1
                    said = [part for k in range(l, last + 1) for part in notes.get(k, [])]
                    record["virtuals"][name] = (line, pure, MARK in " ".join(" ".join(s.split()) for s in said))
                    record["overrides"].add(name)   # a redeclared virtual overrides its base's
                classes.append(record)

by_name = {}
for c in classes:
    by_name.setdefault(c["name"], []).append(c)


def derives(c, seam, seen=()):
    for b in c["bases"]:
        if b == seam:
            return True
        if b in seen:
            continue
        for parent in by_name.get(b, []):
            if derives(parent, seam, seen + (b,)):
                return True
    return False


failures, counts = [], [0, 0, 0]
for seam in sorted(seams):
    for c in by_name.get(seam, []):
        if is_test(c["path"]) or not c["virtuals"]:
            continue
        kin = [d for d in classes if d is not c and derives(d, seam)]
        filled = set()
        for d in kin:
            if not is_test(d["path"]):
                filled |= d["overrides"]
        for name, (line, pure, said) in sorted(c["virtuals"].items(), key=lambda v: v[1][0]):
            if pure:
                continue
            if name in filled:
                counts[0] += 1
                continue
            if said:
                counts[1] += 1
                continue
            counts[2] += 1
            failures.append(f"{c['path']}:{line}: {seam}::{name} is left at its default by the program, "
                            f"and its declaration does not say why (\"{MARK} ...\")")
            for d in kin:
                if is_test(d["path"]) and name in d["overrides"]:
                    failures.append(f"{d['path']}: {d['name']} overrides {seam}::{name}: its tests pass "
                                    f"on a hook the program never fills")

for f in failures:
    print(f)
print(f"seams: {counts[0]} functions filled by the program, {counts[1]} defaults kept with a reason, "
      f"{counts[2]} left without one")
sys.exit(1 if failures else 0)
EOF
