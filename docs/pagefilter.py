#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Pantrelle developers
#
# SPDX-License-Identifier: BSD-3-Clause

"""Doxygen's input filter for the pages of docs/.

    pagefilter.py PAGE.md

Writes the page to standard output without its leading licence comment, so that Doxygen takes
its first heading for the page's title, and with that heading labelled by the file's name
({#android} for android.md), so that the page is android.html wherever the sources lie.
"""

import pathlib
import re
import sys


def main() -> int:
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    page = pathlib.Path(sys.argv[1])
    text = re.sub(r"\A\s*<!--.*?-->\s*", "", page.read_text(encoding="utf-8"), flags=re.DOTALL)

    def labelled(heading):
        line = heading.group(0)
        return line if "{#" in line else f"{line} {{#{page.stem}}}"

    sys.stdout.write(re.sub(r"\A# [^\n]*?(?=\s*$)", labelled, text, count=1, flags=re.MULTILINE))
    return 0


if __name__ == "__main__":
    sys.exit(main())
