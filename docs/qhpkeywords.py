#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Pantrelle developers
#
# SPDX-License-Identifier: BSD-3-Clause

"""Gives the keywords of Doxygen's Qt Help project the names that Qt Creator looks up.

    qhpkeywords.py PROJECT.qhp

Qt Creator's context help looks a name up by its keyword's id, as Qt's own help files spell it:
"Pantrelle::WritePasswordJob", "Pantrelle::WritePasswordJob::setTextData". Doxygen makes each
id unique instead, with a trailing "_", or "_" and the member's anchor. This rewrites the file
in place with the plain qualified names; overloads then share an id, and the help offers each
of them. A member's keyword is named by its qualified name too, so that the index tells the
members of different classes apart. Doxygen lists an enumerator twice; one keyword is kept.
"""

import pathlib
import sys
import xml.etree.ElementTree as ElementTree



def plain_id(keyword) -> str:
    """The id without Doxygen's "_" or "_" and the anchor of the keyword's reference."""
    identifier = keyword.get("id", "")
    anchor = keyword.get("ref", "").partition("#")[2]
    for suffix in (f"_{anchor}" if anchor else None, "_"):
        if suffix and identifier.endswith(suffix):
            return identifier[: -len(suffix)]
    return identifier


def main() -> int:
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    project = pathlib.Path(sys.argv[1])
    tree = ElementTree.parse(project)
    for keywords in tree.getroot().iter("keywords"):
        seen = set()
        for keyword in list(keywords):
            identifier = plain_id(keyword)
            keyword.set("id", identifier)
            if "::" in identifier:
                keyword.set("name", identifier)
            entry = (keyword.get("name"), identifier, keyword.get("ref"))
            if entry in seen:
                keywords.remove(keyword)
            seen.add(entry)
    tree.write(project, encoding="UTF-8", xml_declaration=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
