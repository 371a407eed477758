#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Pantrelle developers
#
# SPDX-License-Identifier: BSD-3-Clause

"""Checks a guide's Android backup rules against the settings file that the library writes.

    checkbackuprules.py RULES COMMAND WORK_DIR

RULES is a res/xml file of either kind: <full-backup-content> (API levels 23 to 30) or
<data-extraction-rules> (31 and later, with <cloud-backup> and <device-transfer>). Each service
that it excludes is written once through the pantrelle COMMAND into a configuration directory in
WORK_DIR; the file that QSettings makes there must be the one the rules name, and the rules must
exclude it in both places where Qt keeps settings on Android (files/settings/ and the older
files/.config/), in every section.
"""

import os
import pathlib
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

SETTINGS_DIRECTORIES = ("settings", ".config")


def excluded_paths(section):
    paths = set()
    for exclude in section.findall("exclude"):
        if exclude.get("domain") != "file":
            sys.exit(f"an exclude of domain {exclude.get('domain')!r}: the settings lie in the domain 'file'")
        paths.add(exclude.get("path"))
    return paths


def settings_file_of(service, command, work_dir):
    config = work_dir / "config"
    shutil.rmtree(config, ignore_errors=True)
    config.mkdir(parents=True)
    environment = dict(os.environ, XDG_CONFIG_HOME=str(config), PANTRELLE_HOST_KEYSTORE=":memory:")
    subprocess.run([command, "write", service, "probe"], input=b"secret", env=environment, check=True)
    files = [path.name for path in config.iterdir() if path.suffix == ".conf"]
    if len(files) != 1:
        sys.exit(f"writing an entry of {service} made {files}, not one settings file")
    return files[0]


def main() -> int:
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    root = ElementTree.parse(sys.argv[1]).getroot()
    command, work_dir = sys.argv[2], pathlib.Path(sys.argv[3])
    if root.tag == "full-backup-content":
        sections = {"full-backup-content": root}
    elif root.tag == "data-extraction-rules":
        sections = {name: root.find(name) for name in ("cloud-backup", "device-transfer")}
        if None in sections.values():
            sys.exit("data-extraction-rules need both a cloud-backup and a device-transfer section")
    else:
        sys.exit(f"{root.tag} is no backup rules element")

    problems = []
    for name, section in sections.items():
        paths = excluded_paths(section)
        for service in sorted({pathlib.PurePosixPath(path).stem for path in paths}):
            settings = settings_file_of(service, command, work_dir)
            for directory in SETTINGS_DIRECTORIES:
                if f"{directory}/{settings}" not in paths:
                    problems.append(f"{name} does not exclude {directory}/{settings}")
        if not paths:
            problems.append(f"{name} excludes nothing")
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
