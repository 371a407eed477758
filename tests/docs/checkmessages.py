#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Pantrelle developers
#
# SPDX-License-Identifier: BSD-3-Clause

"""Ties the documented message tables to the translation template.

    checkmessages.py TEMPLATE ERRORS HEADER [DOCUMENT]...

TEMPLATE is translations/pantrelle.ts, which translation-template-current keeps equal to what
the sources translate. ERRORS is the errors page, whose table "| Job | Error | Message |" is the
reference for the jobs' own messages, and whose table "| Store | Error | Message |" is that of
the messages a store reports for every job (the desktop keyring's, the store choice's); HEADER is the public header, whose per-class "| error() | errorString() |" tables
must say the same; each DOCUMENT (a page or a header) may hold further tables that quote
messages. The rules:

1. Every message of the errors table is a source text of the template, under the context of the
   private class of each job that its row names, or of a job whose messages it borrows (BORROWED),
   or under "Pantrelle::PlainTextStore", whose settings messages every job may report.
2. Every source text of the template appears in the errors table: one of a job's private class
   for that job, one of "Pantrelle::PlainTextStore" for some job. One of a store's context
   appears in the store table under that store; a row whose error is "-" quotes a text the
   store shows that is no message (a label), and a text of placeholders alone is a format.
3. The header's table of each job class holds exactly the errors table's rows of that job.
4. Every table row anywhere that names an error and quotes a message quotes only messages of the
   template, each with the error that the errors table gives it.
"""

import pathlib
import re
import sys
import xml.etree.ElementTree as ElementTree

ERRORS = ("NoError", "EntryNotFound", "AccessDeniedByUser", "AccessError", "NoBackendAvailable", "OperationFailed",
          "KeyInvalidated", "UserNotAuthenticated", "KeyStoreBusy", "TooManyKeys", "ProtectionUnavailable")
ERROR_NAME = re.compile(r"\b(" + "|".join(ERRORS) + r")\b")
SETTINGS_CONTEXT = "Pantrelle::PlainTextStore"
STORES = {
    "keyring": "Pantrelle::SecretServiceClient",
    "any": "Pantrelle::UnknownBackend",
    "host": "Pantrelle::HostWithoutVmBackend",
}
FORMAT = re.compile(r"^[%0-9:;,. ]*$")
JOBS = {
    "write": "WritePasswordJob",
    "read": "ReadPasswordJob",
    "delete": "DeletePasswordJob",
    "list": "ListPasswordsJob",
    "delete all": "DeleteAllPasswordsJob",
    "authenticate": "AuthenticateUserJob",
    "move": "MovePasswordJob",
}
# Jobs that report messages of other jobs' classes as well: a move reads and writes the entry
# with the read's and the write's own steps.
BORROWED = {
    "move": ("ReadPasswordJob", "WritePasswordJob"),
}


def template_messages(path):
    messages = set()
    for context in ElementTree.parse(path).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            messages.add((name, message.findtext("source")))
    return messages


def table_rows(path):
    """Each Markdown table row of a document or of a header's comments, with its line number."""
    for number, line in enumerate(pathlib.Path(path).read_text(encoding="utf-8").splitlines(), 1):
        row = re.sub(r"^\s*\*\s?", "", line) if path.endswith(".h") else line
        if row.lstrip().startswith("|") and not re.match(r"^\s*\|[-:| ]+\|\s*$", row):
            yield number, row


def quoted_messages(row, sources):
    """The (error, message) pairs that a row quotes, and what it quotes that is no message.

    A message may hold quotes of its own, so each opening quote takes the longest source text
    that follows it and is closed by a quote; the error is the nearest one named before it."""
    found, unknown = [], []
    position = 0
    while True:
        start = row.find('"', position)
        if start < 0:
            break
        candidates = [s for s in sources if row.startswith(s + '"', start + 1)]
        if not candidates:
            end = row.find('"', start + 1)
            unknown.append(row[start:end + 1] if end > 0 else row[start:])
            position = end + 1 if end > 0 else len(row)
            continue
        message = max(candidates, key=len)
        errors = ERROR_NAME.findall(row[:start])
        found.append((errors[-1] if errors else None, message))
        position = start + len(message) + 2
    return found, unknown


def errors_table(path, sources, problems, first="Job", names=JOBS):
    rows = {}
    header_seen = False
    for number, row in table_rows(path):
        cells = [cell.strip() for cell in row.strip().strip("|").split("|")]
        if cells[1:3] == ["Error", "Message"]:
            header_seen = cells[0] == first
            continue
        if not header_seen or len(cells) < 3:
            continue
        if names is STORES and cells[1] == "-":
            found, unknown = quoted_messages(row, sources)
            if unknown or len(found) != 1:
                problems.append(f"{path}:{number}: not one text of the template: {row}")
            for store in cells[0].split(","):
                rows.setdefault(store.strip(), set()).add(("-", found[0][1] if found else None))
            continue
        jobs = [job.strip() for job in cells[0].split(",")]
        found, unknown = quoted_messages(row, sources)
        for job in jobs:
            if job not in names:
                problems.append(f"{path}:{number}: no {first.lower()} is called {job!r}")
        if unknown or len(found) != 1 or found[0][0] is None:
            problems.append(f"{path}:{number}: not one error and one message of the template: {row}")
            continue
        for job in jobs:
            rows.setdefault(job, set()).add(found[0])
    if not rows:
        problems.append(f"{path}: no table | {first} | Error | Message |")
    return rows


def header_tables(path, sources, problems):
    """The (error, message) pairs of each class's table in the header."""
    text = pathlib.Path(path).read_text(encoding="utf-8").splitlines()
    tables = {}
    current = None
    for number, line in enumerate(text, 1):
        if re.search(r"\|\s*error\(\)\s*\|\s*errorString\(\)\s*\|", line):
            current = set()
            continue
        if current is not None and re.match(r"^\s*\*\s*\|[-:| ]+\|\s*$", line):
            continue
        if current is not None and re.match(r"^\s*\*\s*\|", line):
            found, unknown = quoted_messages(line, sources)
            if unknown or len(found) != 1:
                problems.append(f"{path}:{number}: not one message of the template: {line.strip()}")
            current.update(found)
            continue
        declared = re.match(r"^class\s+\w+\s+(\w+)\s*:", line)
        if declared and current is not None:
            tables[declared.group(1)] = current
            current = None
    return tables


def main() -> int:
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    template, errors_page, header = sys.argv[1:4]
    messages = template_messages(template)
    sources = {source for _, source in messages}
    problems = []

    rows = errors_table(errors_page, sources, problems)
    store_rows = errors_table(errors_page, sources, problems, "Store", STORES)
    error_of = {}
    for store, pairs in store_rows.items():
        for error, message in pairs:
            if (STORES.get(store), message) not in messages:
                problems.append(f"{errors_page}: the store {store} shows {message!r}, which the template "
                                f"has not under {STORES.get(store)}")
            if error != "-" and error_of.setdefault(message, error) != error:
                problems.append(f"{errors_page}: {message!r} stands with {error_of[message]} and with {error}")
    for job, pairs in rows.items():
        context = f"Pantrelle::{JOBS.get(job, '?')}Private"
        contexts = [context, SETTINGS_CONTEXT] + [f"Pantrelle::{name}Private" for name in BORROWED.get(job, ())]
        for error, message in pairs:
            if not any((name, message) in messages for name in contexts):
                problems.append(f"{errors_page}: {job} reports {message!r}, which the template has "
                                f"under none of {', '.join(contexts)}")
            if error_of.setdefault(message, error) != error:
                problems.append(f"{errors_page}: {message!r} stands with {error_of[message]} and with {error}")

    for context, message in sorted(messages):
        if context in STORES.values():
            stores = [store for store, name in STORES.items() if name == context]
            listed = FORMAT.match(message) or any(message == m for store in stores
                                                  for _, m in store_rows.get(store, ()))
        elif context == SETTINGS_CONTEXT:
            listed = any(message == m for pairs in rows.values() for _, m in pairs)
        else:
            jobs = [job for job, name in JOBS.items() if f"Pantrelle::{name}Private" == context]
            listed = any(message == m for job in jobs for _, m in rows.get(job, ()))
        if not listed:
            problems.append(f"{errors_page} does not list {message!r} of {context}")

    tables = header_tables(header, sources, problems)
    for job, name in JOBS.items():
        if name not in tables:
            problems.append(f"{header}: {name} has no table of its messages")
        elif tables[name] != rows.get(job, set()):
            missing = sorted(rows.get(job, set()) - tables[name])
            extra = sorted(tables[name] - rows.get(job, set()))
            problems.append(f"{header}: the table of {name} differs from {errors_page}: "
                            f"missing {missing}, not in {errors_page} {extra}")

    for document in [header] + sys.argv[4:]:
        for number, row in table_rows(document):
            if not ERROR_NAME.search(row):
                continue
            found, unknown = quoted_messages(row, sources)
            for text in unknown:
                problems.append(f"{document}:{number}: {text} is no message of the template")
            for error, message in found:
                if message in error_of and error != error_of[message]:
                    problems.append(f"{document}:{number}: {message!r} with {error}, "
                                    f"where {errors_page} gives {error_of[message]}")

    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
