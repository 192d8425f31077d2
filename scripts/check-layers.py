#!/usr/bin/env python3
"""Checks the core areas' layering (docs/architecture.md, "Layout map"): the areas of src/core form
one order, so no area includes, directly or through others, an area that includes it back.

An area is the first folder under src/core (core/utils, core/storage, ...). Every `#include
"core/<area>/..."` of a file under src/core/<other area> is an edge <other area> -> <area>. A cycle in
that graph (two areas including each other, or a longer loop) is printed with one include line for
each of its edges, and the check fails.

Usage: check-layers.py [--self-test] [root]   (exit 1 on a cycle or a failed self-test)
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"core/([A-Za-z0-9_]+)/[^"]*"', re.M)


def edges_of(files):
    """files: {path under src/core: text}. Answers {(from, to): first 'path: line'}."""
    edges = {}
    for path, text in sorted(files.items()):
        area = path.split('/', 1)[0]
        for match in INCLUDE.finditer(text):
            target = match.group(1)
            if target != area:
                edges.setdefault((area, target), '%s: %s' % (path, match.group(0).strip()))
    return edges


def cycles_of(edges):
    """The strongly connected groups of more than one area (Tarjan), each sorted."""
    graph = {}
    for a, b in edges:
        graph.setdefault(a, set()).add(b)
        graph.setdefault(b, set())
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for nxt in sorted(graph[node]):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            group = []
            while True:
                top = stack.pop()
                on_stack.discard(top)
                group.append(top)
                if top == node:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return sorted(groups)


def report(edges):
    found = cycles_of(edges)
    for group in found:
        print('core areas include each other: ' + ', '.join(group), file=sys.stderr)
        members = set(group)
        for (a, b), where in sorted(edges.items()):
            if a in members and b in members:
                print('  %s -> %s  (%s)' % (a, b, where), file=sys.stderr)
    return found


def self_test():
    layered = {
        'utils/a.cpp': '#include "core/utils/b.h"\n',
        'catalog/c.cpp': '#include "core/utils/a.h"\n#include "core/models/m.h"\n',
        'models/m.h': '#include "core/utils/a.h"\n',
    }
    assert cycles_of(edges_of(layered)) == []
    pair = dict(layered)
    pair['utils/r.cpp'] = '#include "core/api/tmdb/tmdb_service.h"\n'
    pair['api/s.cpp'] = '#include "core/utils/a.h"\n'
    assert cycles_of(edges_of(pair)) == [['api', 'utils']]
    loop = dict(layered)
    loop['models/n.cpp'] = '  #  include "core/catalog/c.h"\n'
    assert cycles_of(edges_of(loop)) == [['catalog', 'models']]
    # An include in a comment or of another tree is no edge.
    other = dict(layered)
    other['utils/x.cpp'] = '// #include "core/catalog/c.h"\n#include "shared/theme/t.h"\n'
    assert cycles_of(edges_of(other)) == []
    print('check-layers self-test passed')


def main(argv):
    if '--self-test' in argv:
        self_test()
        return 0
    args = [a for a in argv if not a.startswith('--')]
    root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
    core = os.path.join(root, 'src', 'core')
    files = {}
    for folder, _, names in os.walk(core):
        for name in names:
            if name.endswith(('.h', '.cpp')):
                full = os.path.join(folder, name)
                with open(full, encoding='utf-8') as handle:
                    files[os.path.relpath(full, core).replace(os.sep, '/')] = handle.read()
    return 1 if report(edges_of(files)) else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
