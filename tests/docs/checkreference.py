#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Pantrelle developers
#
# SPDX-License-Identifier: BSD-3-Clause

"""Checks what Doxygen's own warnings miss in the API reference.

    checkreference.py XML_DIR QCH_FILE

Doxygen warns about an undocumented member, but not about an undocumented class or
enumerator. This fails when a class, namespace or enumerator in the reference's XML has no
description, and when the Qt Help file lacks the page of a class.
"""

import pathlib
import sqlite3
import sys
import xml.etree.ElementTree as ElementTree


def described(element) -> bool:
    return any("".join(element.find(part).itertext()).strip()
               for part in ("briefdescription", "detaileddescription")
               if element.find(part) is not None)


def main() -> int:
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    xml_dir, qch_file = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    problems = []
    pages = []
    for path in sorted(xml_dir.glob("*.xml")):
        root = ElementTree.parse(path).getroot()
        for compound in root.iter("compounddef"):
            kind = compound.get("kind")
            if kind not in ("class", "struct", "namespace"):
                continue
            name = compound.findtext("compoundname")
            if not described(compound):
                problems.append(f"{kind} {name} is not documented")
            if kind in ("class", "struct"):
                pages.append((name, compound.get("id") + ".html"))
            for enumerator in compound.iter("enumvalue"):
                if not described(enumerator):
                    problems.append(f"enumerator {name}::{enumerator.findtext('name')} is not documented")
    if not pages:
        problems.append(f"{xml_dir} describes no class")

    try:
        connection = sqlite3.connect(f"file:{qch_file}?mode=ro", uri=True)
        files = {row[0] for row in connection.execute("SELECT Name FROM FileNameTable")}
        connection.close()
    except sqlite3.Error as error:
        sys.exit(f"{qch_file} is not a Qt Help file: {error}")
    problems += [f"{qch_file} lacks the page of {name} ({page})" for name, page in pages if page not in files]

    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
