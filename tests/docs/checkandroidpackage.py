#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Pantrelle developers
#
# SPDX-License-Identifier: BSD-3-Clause

"""Checks an Android package source directory's backup rules against the library's settings file.

    checkandroidpackage.py PACKAGE_DIR COMMAND WORK_DIR

The <application> of PACKAGE_DIR/AndroidManifest.xml must name a rules file of each kind,
android:fullBackupContent (API levels 23 to 30) and android:dataExtractionRules (31 and later),
as "@xml/NAME"; each must be PACKAGE_DIR/res/xml/NAME.xml, of the kind the attribute reads, and
pass checkbackuprules.py with the pantrelle COMMAND, in a directory of its own under WORK_DIR.
"""

import pathlib
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

ANDROID = "{http://schemas.android.com/apk/res/android}"
RULES = {"fullBackupContent": "full-backup-content", "dataExtractionRules": "data-extraction-rules"}


def main() -> int:
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    package, command, work_dir = pathlib.Path(sys.argv[1]), sys.argv[2], pathlib.Path(sys.argv[3])
    application = ElementTree.parse(package / "AndroidManifest.xml").getroot().find("application")
    if application is None:
        sys.exit("the manifest has no <application>")
    checker = pathlib.Path(__file__).with_name("checkbackuprules.py")
    problems = []
    for attribute, kind in RULES.items():
        reference = application.get(ANDROID + attribute)
        if not reference or not reference.startswith("@xml/"):
            problems.append(f"<application> names no android:{attribute} rules as @xml/...")
            continue
        rules = package / "res" / "xml" / (reference[len("@xml/"):] + ".xml")
        if not rules.is_file():
            problems.append(f"android:{attribute} names {reference}, but {rules} does not exist")
            continue
        if ElementTree.parse(rules).getroot().tag != kind:
            problems.append(f"{rules} is not <{kind}>, which android:{attribute} reads")
            continue
        checked = subprocess.run([sys.executable, str(checker), str(rules), command, str(work_dir / attribute)])
        if checked.returncode != 0:
            problems.append(f"{rules} does not keep the library's settings file out")
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
