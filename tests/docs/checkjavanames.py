#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Pantrelle developers
#
# SPDX-License-Identifier: BSD-3-Clause

"""Checks that a guide names every Java class and member that the bridge names.

    checkjavanames.py GUIDE BRIDGE_DIR

The bridge's sources name Java classes ("java/util/Calendar", "android/security/
KeyPairGeneratorSpec$Builder") and members ("getInstance", "YEAR") in string literals. Each
class must appear in the guide in backticks in its dotted form, each member in backticks, so
that the guide's list of what an application's device must offer stays complete.
"""

import pathlib
import re
import sys

LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')
CLASS = re.compile(r"^(?:java|javax|android)/[A-Za-z0-9_/$]+$")
MEMBER = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")


def main() -> int:
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    guide = pathlib.Path(sys.argv[1]).read_text(encoding="utf-8")
    named = set(re.findall(r"`([^`]+)`", guide))
    missing = set()
    for source in sorted(pathlib.Path(sys.argv[2]).glob("*.[ch]*")):
        for line in source.read_text(encoding="utf-8").splitlines():
            if line.lstrip().startswith(("#include", "//")):
                continue
            for literal in LITERAL.findall(line):
                if CLASS.match(literal):
                    name = literal.replace("/", ".").replace("$", ".")
                elif MEMBER.match(literal):
                    name = literal
                else:
                    continue
                if name not in named:
                    missing.add((name, source.name))
    for name, source in sorted(missing):
        print(f"{sys.argv[1]} does not name `{name}`, which {source} calls", file=sys.stderr)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
