// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "command.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QFileInfo>

namespace {

const QString binaryOption = QStringLiteral("binary");
const QString settingsOption = QStringLiteral("settings");

bool actionFromName(const QString &name, Command::Action *action)
{
    if (name == QLatin1String("write"))
        *action = Command::Write;
    else if (name == QLatin1String("read"))
        *action = Command::Read;
    else if (name == QLatin1String("delete"))
        *action = Command::Delete;
    else
        return false;
    return true;
}

} // namespace

void describeCommandLine(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral(
        "Writes, reads and deletes secrets through the Pantrelle library.\n"
        "write reads the secret from standard input (prompting without echo on a terminal);\n"
        "the secret is never taken from the command line."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({binaryOption,
                      QStringLiteral("write: store the input bytes as binary data; read: write the raw bytes.")});
    parser.addOption({settingsOption,
                      QStringLiteral("Keep the entry in the INI file <file> instead of the service's settings."),
                      QStringLiteral("file")});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("write, read or delete."),
                                 QStringLiteral("write|read|delete"));
    parser.addPositionalArgument(QStringLiteral("SERVICE"), QStringLiteral("The service the entry belongs to."));
    parser.addPositionalArgument(QStringLiteral("KEY"), QStringLiteral("The entry's key within the service."));
}

bool parseCommand(const QCommandLineParser &parser, Command *command, QString *reason)
{
    const QStringList arguments = parser.positionalArguments();
    if (arguments.isEmpty()) {
        *reason = QStringLiteral("missing command: write, read or delete");
        return false;
    }
    if (!actionFromName(arguments.first(), &command->action)) {
        *reason = QStringLiteral("unknown command '%1': write, read or delete").arg(arguments.first());
        return false;
    }
    if (arguments.size() < 3) {
        *reason = QStringLiteral("%1 needs SERVICE and KEY").arg(arguments.first());
        return false;
    }
    if (arguments.size() > 3) {
        // Also refuses a secret given after the key, where every user of the machine could read it.
        *reason = QStringLiteral("too many arguments: %1 takes only SERVICE and KEY").arg(arguments.first());
        return false;
    }
    command->service = arguments.at(1);
    command->key = arguments.at(2);
    if (command->service.isEmpty() || command->key.isEmpty()) {
        *reason = QStringLiteral("SERVICE and KEY must not be empty");
        return false;
    }

    command->binary = parser.isSet(binaryOption);
    if (command->binary && command->action == Command::Delete) {
        *reason = QStringLiteral("--binary applies to write and read only");
        return false;
    }

    if (parser.isSet(settingsOption)) {
        const QString file = parser.value(settingsOption);
        if (file.isEmpty()) {
            *reason = QStringLiteral("--settings needs a file name");
            return false;
        }
        command->settingsFile = QFileInfo(file).absoluteFilePath();
    }
    return true;
}
