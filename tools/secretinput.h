// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_TOOLS_SECRETINPUT_H
#define PANTRELLE_TOOLS_SECRETINPUT_H

#include <QtCore/QByteArray>
#include <QtCore/QString>

bool isTerminal(int fd);

enum class SecretInput {
    Read,
    // End of input (Ctrl-D) at the terminal's prompt before anything was typed.
    NothingEntered,
    Failed
};

// Reads the secret from standard input. On a terminal: prompts on standard error, reads one line
// with echo off and drops its newline. Otherwise: every byte up to the end of the input, unchanged.
SecretInput readSecret(const QString &prompt, QByteArray *secret);

// Asks question on standard error and reads one line of answer from the terminal on standard
// input; true only for "y" or "yes", in any case.
bool confirm(const QString &question);

#endif
