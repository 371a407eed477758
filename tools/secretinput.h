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
    // Empty input, or an empty line at every prompt, where no empty secret was allowed.
    Empty,
    Failed
};

// Reads the secret from standard input. On a terminal: prompts on standard error, reads one line
// with echo off and drops its newline; an empty line asks again, up to three prompts, unless
// allowEmpty. Otherwise: every byte up to the end of the input, unchanged.
SecretInput readSecret(const QString &prompt, bool allowEmpty, QByteArray *secret);

// Asks question on standard error and reads one line of answer from the terminal on standard
// input; true only for "y" or "yes", in any case.
bool confirm(const QString &question);

#endif
