#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Pantrelle developers
#
# SPDX-License-Identifier: BSD-3-Clause

"""Checks a snippet of a Markdown document as a reader would use it.

    snippet.py DOCUMENT NAMES FILE [--include DIRS]... [--replace OLD NEW]... -- COMMAND...

writes the fenced code block that follows the line "<!-- snippet: NAME -->" in DOCUMENT into
FILE, then runs COMMAND and exits with its status. NAMES may join several names with "+": a
snippet that goes on from an earlier one is checked after it, as a reader would use both.
Every "--include DIRS" (a ;-separated list, as CMake gives it) adds "-IDIR" for each directory
to the end of COMMAND. Every "--replace OLD NEW" replaces the text OLD, which must occur, by
NEW in what is written: a reader's paths become the test's own.
"""

import pathlib
import re
import subprocess
import sys


def snippet(document: pathlib.Path, name: str) -> str:
    lines = document.read_text(encoding="utf-8").splitlines(keepends=True)
    marker = f"<!-- snippet: {name} -->"
    for index, line in enumerate(lines):
        if line.strip() != marker:
            continue
        # The block may be indented, as inside a list item; its fence sets the indentation.
        for start in range(index + 1, len(lines)):
            fence = re.match(r"^(\s*)(```+)", lines[start])
            if fence:
                break
            if lines[start].strip():
                sys.exit(f"{document}: the snippet {name} is not followed by a code block")
        else:
            sys.exit(f"{document}: the snippet {name} has no code block")
        indent, ticks = fence.group(1), fence.group(2)
        body = []
        for line in lines[start + 1:]:
            if line.strip() == ticks:
                return "".join(body)
            body.append(line[len(indent):] if line.startswith(indent) else line.lstrip())
        sys.exit(f"{document}: the code block of the snippet {name} is not closed")
    sys.exit(f"{document}: no snippet named {name}")


def main() -> int:
    arguments = sys.argv[1:]
    if "--" not in arguments:
        sys.exit(__doc__)
    separator = arguments.index("--")
    options, command = arguments[:separator], arguments[separator + 1:]
    if len(options) < 3 or not command:
        sys.exit(__doc__)
    document, name, target = pathlib.Path(options[0]), options[1], pathlib.Path(options[2])
    includes = []
    replacements = []
    rest = options[3:]
    while rest:
        if rest[0] == "--include" and len(rest) >= 2:
            includes += [f"-I{directory}" for directory in rest[1].split(";") if directory]
            rest = rest[2:]
        elif rest[0] == "--replace" and len(rest) >= 3:
            replacements.append((rest[1], rest[2]))
            rest = rest[3:]
        else:
            sys.exit(__doc__)

    text = "".join(snippet(document, part) for part in name.split("+"))
    for old, new in replacements:
        if old not in text:
            sys.exit(f"{document}: the snippet {name} does not contain {old!r}")
        text = text.replace(old, new)
    target.parent.mkdir(parents=True, exist_ok=True)
    target.write_text(text, encoding="utf-8")
    return subprocess.run(command + includes).returncode


if __name__ == "__main__":
    sys.exit(main())
