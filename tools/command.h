// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_TOOLS_COMMAND_H
#define PANTRELLE_TOOLS_COMMAND_H

#include <QtCore/QString>
#include <QtCore/QStringList>

QT_BEGIN_NAMESPACE
class QCommandLineParser;
QT_END_NAMESPACE

// The command's own exit statuses. A failed job exits with its Error value (1, 4 or 7), so these
// keep clear of those numbers and of the values an Error may take in future.
enum ExitStatus {
    SuccessStatus = 0,
    UsageErrorStatus = 2,
    BinaryEntryStatus = 10,
    NothingEnteredStatus = 11,
    NotConfirmedStatus = 12,
    EmptySecretStatus = 13
};

// What one run of the command does, as the command line asks for it.
struct Command
{
    enum Action {
        Write,
        Read,
        Delete,
        List,
        Clear
    };

    Action action = Read;
    QString service;
    QString key; // empty for list and clear
    bool binary = false;
    bool allowEmpty = false;    // write: an empty secret is meant, not a producer that failed
    bool ignoreMissing = false; // delete: a missing entry is no failure
    bool nullSeparated = false; // list: end each key with a zero byte rather than a newline
    bool force = false;         // clear: no question at a terminal
    QString settingsFile;       // empty: the library's per-service settings
};

// Sets up the options and arguments that parseCommand() understands.
void describeCommandLine(QCommandLineParser &parser);

// The parser's help, with the program's installed name in the usage line, followed by where the
// entries are kept and every exit status.
QString helpText(const QCommandLineParser &parser);

// Fills command from an already parsed command line; on a usage error returns false and sets
// reason to a one-line explanation.
bool parseCommand(const QCommandLineParser &parser, Command *command, QString *reason);

#endif
