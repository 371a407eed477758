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

// What one run of the command does, as the command line asks for it.
struct Command
{
    enum Action {
        Write,
        Read,
        Delete
    };

    Action action = Read;
    QString service;
    QString key;
    bool binary = false;
    QString settingsFile; // empty: the library's per-service settings
};

// Sets up the options and arguments that parseCommand() understands.
void describeCommandLine(QCommandLineParser &parser);

// Fills command from an already parsed command line; on a usage error returns false and sets
// reason to a one-line explanation.
bool parseCommand(const QCommandLineParser &parser, Command *command, QString *reason);

#endif
