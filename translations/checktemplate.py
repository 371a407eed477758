#!/usr/bin/env python3

# SPDX-FileCopyrightText: 2026 Pantrelle developers
#
# SPDX-License-Identifier: BSD-3-Clause

"""Fails when the translation template no longer holds what lupdate extracts from the sources:
a message added, changed or removed in the code, or moved to another context, without the
template being refreshed (the update-translations target), or a translated call that lupdate
cannot read, whose message would then be missing from every translation.

    checktemplate.py LUPDATE SOURCE_DIRECTORY TEMPLATE

Messages are compared by context, source text and disambiguation, not by order or layout, so
that another lupdate release that lays the file out differently still passes."""

import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
from pathlib import Path


def messages(template):
    found = set()
    for context in ElementTree.parse(template).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            found.add((name, message.findtext("source"), message.findtext("comment") or ""))
    return found


def describe(message):
    context, source, comment = message
    return f"  {context}: \"{source}\"" + (f" ({comment})" if comment else "")


def main(lupdate, sources, template):
    with tempfile.TemporaryDirectory() as directory:
        extracted = Path(directory) / "extracted.ts"
        run = subprocess.run([lupdate, "-no-obsolete", "-locations", "none", "-source-language", "en",
                              sources, "-ts", str(extracted)],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if run.returncode != 0 or not extracted.exists():
            print(f"lupdate failed ({run.returncode}):\n{run.stdout}")
            return 1
        # lupdate names the file and line of every call it cannot read, such as tr() of a variable.
        unreadable = [line for line in run.stdout.splitlines() if re.match(r"^\S.*:\d+: ", line)]
        fresh = messages(extracted)

    committed = messages(template)
    problems = []
    if unreadable:
        problems.append("lupdate cannot read these translated calls:\n" + "\n".join("  " + line for line in unreadable))
    if fresh - committed:
        problems.append("in the sources but not in the template:\n"
                        + "\n".join(describe(message) for message in sorted(fresh - committed)))
    if committed - fresh:
        problems.append("in the template but no longer in the sources:\n"
                        + "\n".join(describe(message) for message in sorted(committed - fresh)))
    if problems:
        print("\n".join(problems))
        print("Refresh the template with: cmake --build <build directory> --target update-translations")
        return 1
    print(f"{len(committed)} messages, the same in the template and in the sources")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
