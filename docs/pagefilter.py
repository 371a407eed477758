#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Pantrelle developers
#
# SPDX-License-Identifier: BSD-3-Clause

"""Doxygen's input filter for the pages of docs/.

    pagefilter.py PAGE.md

Writes the page to standard output as Doxygen needs it, so that the pages read in the reference
as they read on a forge:
- without its leading licence comment, so that Doxygen takes the first heading for the title;
- with the first heading labelled by the page's path under docs/ ({#android} for android.md,
  {#results-2026-12-benchmarks} for results/2026-12-benchmarks.md), so that the page's file is
  named after it wherever the sources lie;
- with every further heading labelled by the page's label and the heading's GitHub anchor, so
  that a link to page.md#anchor or #anchor becomes a link inside the reference;
- with links to files outside docs/, which the reference does not hold, left as their text.
"""

import pathlib
import re
import sys

# Imported from beside this script; a filter of the reference leaves no bytecode in the sources.
sys.dont_write_bytecode = True
from markdownpage import HeadingAnchors, marked_lines  # noqa: E402

HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*$")
LINK = re.compile(r"(?<!!)\[((?:[^\]\\]|\\.)*)\]\(([^)\s]+)\)")
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")
INLINE_CODE = re.compile(r"(`[^`]*`)")


def page_label(page: pathlib.Path, docs: pathlib.Path) -> str:
    return "-".join(page.resolve().relative_to(docs).with_suffix("").parts)


def rewrite_links(line: str, page: pathlib.Path, docs: pathlib.Path, label: str) -> str:
    def replaced(link):
        text, target = link.group(1), link.group(2)
        if SCHEME.match(target):
            return link.group(0)
        path, _, anchor = target.partition("#")
        if not path:
            return f"[{text}](#{label}-{anchor})"
        linked = (page.parent / path).resolve()
        if linked.suffix != ".md" or docs not in linked.parents:
            return text
        target_label = page_label(linked, docs)
        return f"[{text}](#{target_label}-{anchor})" if anchor else f"[{text}](#{target_label})"

    # Code spans keep their text as written.
    return "".join(part if part.startswith("`") else LINK.sub(replaced, part)
                   for part in INLINE_CODE.split(line))


def main() -> int:
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    page = pathlib.Path(sys.argv[1]).resolve()
    docs = pathlib.Path(__file__).resolve().parent
    label = page_label(page, docs)
    text = re.sub(r"\A\s*<!--.*?-->\s*", "", page.read_text(encoding="utf-8"), flags=re.DOTALL)

    out = []
    titled = False
    anchors = HeadingAnchors()
    for line, code in marked_lines(text.splitlines()):
        if code:
            out.append(line)
            continue
        heading = HEADING.match(line)
        if heading and "{#" not in line:
            if not titled:
                line = f"{line} {{#{label}}}"
                titled = True
            else:
                anchor = anchors.next(heading.group(2))
                line = f"{heading.group(1)} {rewrite_links(heading.group(2), page, docs, label)} {{#{label}-{anchor}}}"
            out.append(line)
            continue
        out.append(rewrite_links(line, page, docs, label))
    sys.stdout.write("\n".join(out) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
