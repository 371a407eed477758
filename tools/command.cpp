// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "command.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>

namespace {

const QString binaryOption = QStringLiteral("binary");
const QString allowEmptyOption = QStringLiteral("allow-empty");
const QString ignoreMissingOption = QStringLiteral("ignore-missing");
const QString nullOption = QStringLiteral("null");
const QString forceOption = QStringLiteral("force");
const QString settingsOption = QStringLiteral("settings");

bool actionFromName(const QString &name, Command::Action *action)
{
    if (name == QLatin1String("write"))
        *action = Command::Write;
    else if (name == QLatin1String("read"))
        *action = Command::Read;
    else if (name == QLatin1String("delete"))
        *action = Command::Delete;
    else if (name == QLatin1String("list"))
        *action = Command::List;
    else if (name == QLatin1String("clear"))
        *action = Command::Clear;
    else
        return false;
    return true;
}

bool takesKey(Command::Action action)
{
    return action != Command::List && action != Command::Clear;
}

// Refuses an option given to a command it does not apply to.
bool checkOptionApplies(const QCommandLineParser &parser, const QString &option, bool applies, const char *commands,
                        QString *reason)
{
    if (!parser.isSet(option) || applies)
        return true;
    *reason = QStringLiteral("--%1 applies to %2 only").arg(option, QLatin1String(commands));
    return false;
}

// Where the entries are kept, and how to choose another place: the one description of the store.
QString storeDescription()
{
    return QStringLiteral(
        "\nStore:\n"
        "  On a Linux desktop the entries are in the user's keyring, the freedesktop Secret\n"
        "  Service on the session bus (GNOME Keyring, KDE Wallet, KeePassXC): one item per\n"
        "  entry in the default collection, with the attributes service and key.\n"
        "  PANTRELLE_BACKEND chooses another store: host keeps the entries as Android does,\n"
        "  each entry's key pair in the host key store, the twin of Android's key store: the\n"
        "  directory $PANTRELLE_HOST_KEYSTORE, else $XDG_DATA_HOME/pantrelle/host-keystore\n"
        "  (~/.local/share/pantrelle/host-keystore), and its encrypted secret in the service's\n"
        "  settings, $XDG_CONFIG_HOME/SERVICE.conf (~/.config/SERVICE.conf), or in the file\n"
        "  given with --settings (the keyring ignores --settings). secretservice names the\n"
        "  keyring; any other value fails with 5.\n");
}

} // namespace

void describeCommandLine(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral(
        "Writes, reads, deletes, lists and clears secrets through the Pantrelle library.\n"
        "write reads the secret from standard input (prompting without echo on a terminal);\n"
        "the secret is never taken from the command line. Empty input stores nothing and\n"
        "exits with 13, as does the closed pipe of a command that failed; at a terminal an\n"
        "empty line asks again, three times in all. delete of an entry that is not there\n"
        "exits with 1. list prints the keys of the service's entries, one a line; clear\n"
        "deletes every entry of the service, after asking at a terminal."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({binaryOption,
                      QStringLiteral("write: store the input bytes as binary data; read: write the raw bytes "
                                     "(needed for an entry written with --binary).")});
    parser.addOption({allowEmptyOption,
                      QStringLiteral("write: store an empty secret when the input is empty or an empty line is "
                                     "typed at the prompt.")});
    parser.addOption({ignoreMissingOption,
                      QStringLiteral("delete: exit with 0 and no message when the entry is not there.")});
    parser.addOption({{QStringLiteral("0"), nullOption},
                      QStringLiteral("list: end each key with a zero byte instead of a newline, for keys that "
                                     "hold newlines (xargs -0, read -d '').")});
    parser.addOption({{QStringLiteral("f"), forceOption},
                      QStringLiteral("clear: do not ask for confirmation at a terminal.")});
    parser.addOption({settingsOption,
                      QStringLiteral("Keep the entries in the INI file <file> instead of the service's settings. "
                                     "Services that share a file share equal keys."),
                      QStringLiteral("file")});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("write, read, delete, list or clear."),
                                 QStringLiteral("write|read|delete|list|clear"));
    parser.addPositionalArgument(QStringLiteral("SERVICE"), QStringLiteral("The service the entries belong to."));
    parser.addPositionalArgument(QStringLiteral("KEY"),
                                 QStringLiteral("The entry's key within the service; not for list and clear."),
                                 QStringLiteral("[KEY]"));
}

QString helpText(const QCommandLineParser &parser)
{
    // The parser names the program as it was started, path and symlink included; the usage line
    // names it as it is installed, like every message.
    QString text = parser.helpText();
    const QString usage = QStringLiteral("Usage: ");
    const QString startedUsage = usage + QCoreApplication::arguments().value(0);
    if (text.startsWith(startedUsage))
        text.replace(0, startedUsage.size(), usage + QCoreApplication::applicationName());
    return text + storeDescription() + QStringLiteral(
        "\nExit status:\n"
        "  0   success\n"
        "  1   the entry was not found (read, and delete without --ignore-missing)\n"
        "  2   usage error, or text input that is not UTF-8 without zero bytes\n"
        "  3   the user denied access at the keyring's prompt\n"
        "  4   the key store or the settings could not be opened, read or written; the\n"
        "      keyring stayed locked, went away or did not answer in time\n"
        "  5   no store can be reached: no session bus, no Secret Service on it, or an\n"
        "      unknown PANTRELLE_BACKEND\n"
        "  7   the operation failed: key generation, encryption, decryption or storing,\n"
        "      a secret over 1 MB, a key the settings cannot keep\n"
        "  10  read without --binary of an entry written with --binary; nothing is printed\n"
        "  11  end of input at the prompt before anything was typed; nothing is stored\n"
        "  12  clear was not confirmed; nothing is deleted\n"
        "  13  write without --allow-empty got an empty secret: empty input, or an empty\n"
        "      line at each prompt; nothing is stored\n");
}

bool parseCommand(const QCommandLineParser &parser, Command *command, QString *reason)
{
    const QStringList arguments = parser.positionalArguments();
    if (arguments.isEmpty()) {
        *reason = QStringLiteral("missing command: write, read, delete, list or clear");
        return false;
    }
    if (!actionFromName(arguments.first(), &command->action)) {
        *reason = QStringLiteral("unknown command '%1': write, read, delete, list or clear").arg(arguments.first());
        return false;
    }
    const bool keyed = takesKey(command->action);
    const int expected = keyed ? 3 : 2;
    if (arguments.size() < expected) {
        *reason = QStringLiteral("%1 needs %2").arg(arguments.first(), keyed ? QLatin1String("SERVICE and KEY")
                                                                            : QLatin1String("SERVICE"));
        return false;
    }
    if (arguments.size() > expected) {
        // Also refuses a secret given after the key, where every user of the machine could read it.
        *reason = QStringLiteral("too many arguments: %1 takes only %2")
                      .arg(arguments.first(), keyed ? QLatin1String("SERVICE and KEY") : QLatin1String("SERVICE"));
        return false;
    }
    command->service = arguments.at(1);
    command->key = keyed ? arguments.at(2) : QString();
    if (command->service.isEmpty() || (keyed && command->key.isEmpty())) {
        *reason = keyed ? QStringLiteral("SERVICE and KEY must not be empty") : QStringLiteral("SERVICE must not be empty");
        return false;
    }

    const Command::Action action = command->action;
    if (!checkOptionApplies(parser, binaryOption, action == Command::Write || action == Command::Read,
                            "write and read", reason)
        || !checkOptionApplies(parser, allowEmptyOption, action == Command::Write, "write", reason)
        || !checkOptionApplies(parser, ignoreMissingOption, action == Command::Delete, "delete", reason)
        || !checkOptionApplies(parser, nullOption, action == Command::List, "list", reason)
        || !checkOptionApplies(parser, forceOption, action == Command::Clear, "clear", reason))
        return false;
    command->binary = parser.isSet(binaryOption);
    command->allowEmpty = parser.isSet(allowEmptyOption);
    command->ignoreMissing = parser.isSet(ignoreMissingOption);
    command->nullSeparated = parser.isSet(nullOption);
    command->force = parser.isSet(forceOption);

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
