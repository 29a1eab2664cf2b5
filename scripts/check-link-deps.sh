#!/usr/bin/env bash
# Fails when a library includes a header of another library that it does not link, directly
# or through its dependencies. The ordinary build does not notice such a gap while the
# header's classes are used only inline, but the sanitizer build (scripts/sanitize.sh) does:
# its type checks reference the class's type information, which only the other library
# defines, and every program that links the one without the other stops linking. Reads the
# link graph of the configured build folder (KORVAN_BUILD_DIR, default build/).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KORVAN_BUILD_DIR:-$top/build}
graph=$(mktemp -d)
trap 'rm -rf "$graph"' EXIT
cmake --graphviz="$graph/links.dot" "$build" >/dev/null
python3 - "$top" "$graph/links.dot" <<'EOF'
import collections, os, re, sys

top, dot = sys.argv[1], open(sys.argv[2]).read()
names = dict(re.findall(r'"?(node\d+)"?\s*\[\s*label\s*=\s*"([^"]+)"', dot))
links = collections.defaultdict(set)
for a, b in re.findall(r'"?(node\d+)"?\s*->\s*"?(node\d+)"?', dot):
    links[names[a]].add(names[b])

def reached(target):
    seen, todo = set(), [target]
    while todo:
        for t in links.get(todo.pop(), ()):
            if t not in seen:
                seen.add(t)
                todo.append(t)
    return seen

# A library is the folder it lies in, named with _ for /. Tests and their support stand on
# the whole program and are not looked at.
targets = set(names.values())
gaps = collections.defaultdict(set)
for folder, dirs, files in os.walk(top):
    dirs[:] = [d for d in dirs if d != 'tests' and not d.startswith(('.', 'build'))]
    library = os.path.relpath(folder, top).replace('/', '_')
    if library not in targets or library.split('_')[0] == 'testsupport':
        continue
    linked = reached(library)
    for f in files:
        if not f.endswith(('.cpp', '.h')):
            continue
        text = open(os.path.join(folder, f), errors='replace').read()
        for header in re.findall(r'^\s*#\s*include\s+"([^"]+)"', text, re.M):
            other = os.path.dirname(header).replace('/', '_')
            if other != library and other in targets and other not in linked:
                gaps[(library, other)].add(f)
for (library, other), files in sorted(gaps.items()):
    print(f"{library} includes headers of {other} ({', '.join(sorted(files))}) but does not link it: "
          f"add {other} to its DEPS")
if gaps:
    sys.exit(1)
print("link dependencies: every library links the libraries whose headers it includes")
EOF
