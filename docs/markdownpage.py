# SPDX-FileCopyrightText: 2026 Pantrelle developers
#
# SPDX-License-Identifier: BSD-3-Clause

"""A Markdown page as a forge reads it: which lines are code, and what its headings' anchors are.

Shared by the reference's page filter and the link check, so that both agree on the anchors.
"""

import re

FENCE = re.compile(r"^\s*(```|~~~)")


def marked_lines(lines):
    """Each line with whether it is code: a fence line or a line between fences."""
    fenced = None
    for line in lines:
        fence = FENCE.match(line)
        if fence:
            if fenced is None:
                fenced = fence.group(1)
            elif fence.group(1) == fenced:
                fenced = None
            yield line, True
            continue
        yield line, fenced is not None


def slug(heading: str) -> str:
    # GitHub's anchors: the heading's text without markup, lower case, without punctuation but
    # hyphens and underscores, spaces turned into hyphens.
    text = re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", heading)
    text = text.replace("`", "").strip().lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


class HeadingAnchors:
    """The anchors of a page's headings in their order: a repeated slug gets -1, -2... as on GitHub."""

    def __init__(self):
        self._seen = {}

    def next(self, heading: str) -> str:
        base = slug(heading)
        count = self._seen.get(base, 0)
        self._seen[base] = count + 1
        return base if count == 0 else f"{base}-{count}"
