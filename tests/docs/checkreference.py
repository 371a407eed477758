#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Pantrelle developers
#
# SPDX-License-Identifier: BSD-3-Clause

"""Checks what Doxygen's own warnings miss in the API reference.

    checkreference.py DOCS_DIR QCH_FILE SOURCE_DIR BUILD_DIR HEADER...

DOCS_DIR holds the reference's html/ and xml/ output; the HEADERs are those it documents.
Doxygen warns about an undocumented member, but not about an undocumented class or enumerator,
and it leaves a class it has no description of out without a word. This fails when:
- a class, namespace or enumerator in the XML has no description;
- a class that a HEADER defines, or a page of SOURCE_DIR/docs, has no page in the Qt Help file;
- a class or a documented member has no keyword whose id is its qualified name, the id that Qt
  Creator's context help looks up, or a keyword's id carries Doxygen's "_" or anchor;
- the name or the text of an HTML file, or of a file, title or keyword of the Qt Help file,
  names SOURCE_DIR or BUILD_DIR, as they are or as Doxygen mangles them into file names;
- a page's title is the bare project name, or a page of docs/ is titled by its file's name.
"""

import pathlib
import re
import sqlite3
import sys
import xml.etree.ElementTree as ElementTree
import zlib

# What a reader presses F1 on first: a job, the test kit, and one member of each.
LOOKUPS = (
    "Pantrelle::WritePasswordJob",
    "Pantrelle::WritePasswordJob::setTextData",
    "PantrelleHost::TestDevice",
    "PantrelleHost::TestDevice::failNextJob",
)
DOXYGEN_ID = re.compile(r"_(a[0-9a-f]{32})*$")
NAMESPACE = re.compile(r"^\s*namespace\s+(\w+)\s*\{", re.MULTILINE)
# A definition, not a declaration nor a specialization: no ";" and no "<" after the name.
CLASS = re.compile(r"^\s*(?:class|struct)\s+(?:\w+_EXPORT\s+)?(\w+)\b(?!\s*<)[^;\n]*$", re.MULTILINE)


def described(element) -> bool:
    return any("".join(element.find(part).itertext()).strip()
               for part in ("briefdescription", "detaileddescription")
               if element.find(part) is not None)


def defined_classes(header: pathlib.Path):
    """The qualified names of the classes that header defines, in its namespace."""
    text = header.read_text(encoding="utf-8")
    namespaces = [(match.start(), match.group(1)) for match in NAMESPACE.finditer(text)]
    for match in CLASS.finditer(text):
        scope = [name for start, name in namespaces if start < match.start()]
        yield "::".join(scope[-1:] + [match.group(1)])


def qhelp_texts(connection):
    """(label, text) of every name, title, keyword and page that the Qt Help file holds."""
    for name, title in connection.execute("SELECT Name, Title FROM FileNameTable"):
        yield f"file name {name}", name
        yield f"title of {name}", title or ""
    for name, identifier in connection.execute("SELECT Name, Identifier FROM IndexTable"):
        yield f"keyword {identifier}", f"{name} {identifier}"
    # Pages are stored as qCompress does, a length and then zlib data; the table of contents as
    # QDataStream writes, with its texts in UTF-16.
    for row_id, data in connection.execute("SELECT Id, Data FROM FileDataTable"):
        if data:
            yield f"page {row_id}", zlib.decompress(data[4:]).decode("utf-8", "replace")
    for row_id, data in connection.execute("SELECT Id, Data FROM ContentsTable"):
        yield f"contents {row_id}", (data or b"").decode("utf-16-be", "replace")

def main() -> int:
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    docs_dir, qch_file = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    source_dir, build_dir = sys.argv[3].rstrip("/"), sys.argv[4].rstrip("/")
    headers = [pathlib.Path(header) for header in sys.argv[5:]]
    xml_dir, html_dir = docs_dir / "xml", docs_dir / "html"
    problems = []

    project_name = ElementTree.parse(xml_dir / "Doxyfile.xml").getroot().findtext(
        "option[@id='PROJECT_NAME']/value")
    pages = {}
    members = []
    for path in sorted(xml_dir.glob("*.xml")):
        root = ElementTree.parse(path).getroot()
        for compound in root.iter("compounddef"):
            kind = compound.get("kind")
            name = compound.findtext("compoundname")
            if kind == "page":
                title = compound.findtext("title") or ""
                if title in (name, project_name):
                    problems.append(f"page {name} is titled \"{title}\"")
                continue
            if kind not in ("class", "struct", "namespace"):
                continue
            if not described(compound):
                problems.append(f"{kind} {name} is not documented")
            if kind in ("class", "struct"):
                pages[name] = compound.get("id") + ".html"
            for member in compound.iter("memberdef"):
                if member.get("prot") == "public" and described(member):
                    members.append(f"{name}::{member.findtext('name')}")
            for enumerator in compound.iter("enumvalue"):
                if not described(enumerator):
                    problems.append(f"enumerator {name}::{enumerator.findtext('name')} is not documented")
    if not pages:
        problems.append(f"{xml_dir} describes no class")
    for header in headers:
        problems += [f"{header.name} defines {name}, which has no page"
                     for name in defined_classes(header) if name not in pages]

    try:
        connection = sqlite3.connect(f"file:{qch_file}?mode=ro", uri=True)
        files = {row[0] for row in connection.execute("SELECT Name FROM FileNameTable")}
        keywords = {row[0] for row in connection.execute("SELECT Identifier FROM IndexTable")}
        texts = list(qhelp_texts(connection))
        connection.close()
    except (sqlite3.Error, zlib.error) as error:
        sys.exit(f"{qch_file} is not a Qt Help file: {error}")
    problems += [f"{qch_file} lacks the page of {name} ({page})" for name, page in pages.items() if page not in files]
    docs_pages = [page for page in sorted(pathlib.Path(source_dir, "docs").glob("*.md")) if page.name != "reference.md"]
    problems += [f"{qch_file} lacks the page of docs/{page.name} ({page.stem}.html)"
                 for page in docs_pages if f"{page.stem}.html" not in files]
    if "index.html" not in files:
        problems.append(f"{qch_file} has no main page")

    for name in sorted(set(LOOKUPS) | set(pages) | set(members)):
        if name not in keywords:
            problems.append(f"{qch_file} has no keyword {name}")
    problems += [f"{qch_file} has a keyword with Doxygen's id {keyword}"
                 for keyword in sorted(keywords) if DOXYGEN_ID.search(keyword)]

    for html in sorted(html_dir.rglob("*")):
        if html.is_file():
            texts.append((f"file name {html.relative_to(html_dir)}", str(html.relative_to(html_dir))))
            if html.suffix in (".html", ".js", ".css", ".qhp"):
                content = html.read_text(encoding="utf-8", errors="replace")
                texts.append((str(html), content))
                title = re.search(r"<title>([^<]*)</title>", content)
                if title and title.group(1) in (project_name, f"{project_name}: {project_name}"):
                    problems.append(f"{html} is titled \"{title.group(1)}\"")
    forbidden = {form for directory in (source_dir, build_dir)
                 for form in (directory, directory.replace("/", "_"))}
    for label, text in texts:
        problems += [f"{label} names {directory}" for directory in sorted(forbidden) if directory in text]

    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
