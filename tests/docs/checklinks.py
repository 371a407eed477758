#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Pantrelle developers
#
# SPDX-License-Identifier: BSD-3-Clause

"""Checks the relative links of the README and of the pages under docs/.

    checklinks.py ROOT

Every Markdown link [text](target) in ROOT/README.md and ROOT/docs/**/*.md that names no scheme
must lead to a file or directory that exists, and a #anchor must be the GitHub slug of a heading
of the page it names (the same page when the link has no path). Links inside code, fenced or
inline, are text, not links.
"""

import pathlib
import re
import sys

# The anchors are read as the reference's page filter reads them, with its module from docs/.
# A check leaves no bytecode in the sources.
sys.dont_write_bytecode = True
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "docs"))
from markdownpage import HeadingAnchors, marked_lines  # noqa: E402

HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*#*\s*$")
INLINE_CODE = re.compile(r"`[^`]*`")
LINK = re.compile(r"(?<!!)\[(?:[^\]\\]|\\.)*\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)")
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")


def prose_lines(path: pathlib.Path):
    """The lines outside fenced code blocks, with their numbers."""
    for number, (line, code) in enumerate(marked_lines(path.read_text(encoding="utf-8").splitlines()), 1):
        if not code:
            yield number, line


def anchors(path: pathlib.Path) -> set:
    names = HeadingAnchors()
    found = set()
    for _, line in prose_lines(path):
        heading = HEADING.match(line)
        if heading:
            found.add(names.next(heading.group(2)))
    return found


def main() -> int:
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = pathlib.Path(sys.argv[1]).resolve()
    pages = [root / "README.md"] + sorted((root / "docs").rglob("*.md"))
    problems = []
    cache = {}
    for page in pages:
        for number, line in prose_lines(page):
            for target in LINK.findall(INLINE_CODE.sub("", line)):
                if SCHEME.match(target):
                    continue
                path, _, anchor = target.partition("#")
                linked = (page.parent / path).resolve() if path else page
                where = f"{page.relative_to(root)}:{number}: {target}"
                if not linked.exists():
                    problems.append(f"{where}: no such file")
                    continue
                if not anchor:
                    continue
                if linked.suffix != ".md":
                    problems.append(f"{where}: an anchor into a file that is not Markdown")
                    continue
                if linked not in cache:
                    cache[linked] = anchors(linked)
                if anchor not in cache[linked]:
                    problems.append(f"{where}: no heading with the anchor #{anchor}")
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
