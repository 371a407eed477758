// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_TOOLS_SECRETINPUT_H
#define PANTRELLE_TOOLS_SECRETINPUT_H

#include <QtCore/QByteArray>
#include <QtCore/QString>

bool isTerminal(int fd);

// Reads the secret from standard input. On a terminal: prompts on standard error, reads one line
// with echo off and drops its newline. Otherwise: every byte up to the end of the input, unchanged.
// Returns false when the input cannot be read.
bool readSecret(const QString &prompt, QByteArray *secret);

#endif
