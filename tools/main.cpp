// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "command.h"
#include "secretinput.h"

#include <pantrelle/keychain.h>

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QSettings>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

void printError(const QString &message)
{
    std::fprintf(stderr, "%s: %s\n", qUtf8Printable(QCoreApplication::applicationName()), qUtf8Printable(message));
}

int usageError(const QString &reason)
{
    printError(reason);
    return UsageErrorStatus;
}

// The text of UTF-8 bytes up to the first zero byte, as ReadPasswordJob::textData() reads it, but
// with a leading byte order mark kept: QString::fromUtf8() drops one at the very start, so the
// decoding starts one character earlier.
QString utf8Text(const QByteArray &bytes)
{
    const int end = bytes.indexOf('\0');
    return QString::fromUtf8(' ' + (end < 0 ? bytes : bytes.left(end))).mid(1);
}

// The library reads text back only up to a zero byte, and a lossy decoding would store something
// other than what was given, so such input has to be written with --binary.
bool decodeText(const QByteArray &bytes, QString *text)
{
    if (bytes.contains('\0'))
        return false;
    *text = utf8Text(bytes);
    return text->toUtf8() == bytes;
}

bool writeToStandardOutput(const QByteArray &bytes)
{
    QFile output;
    return output.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered)
        && output.write(bytes) == bytes.size();
}

int outputFailure()
{
    printError(QStringLiteral("could not write to standard output"));
    return Pantrelle::OperationFailed;
}

// Runs job through the event loop, as an application would, and returns its exit status.
int runJob(const Command &command, QSettings *settings, Pantrelle::Job *job)
{
    job->setAutoDelete(false);
    job->setKey(command.key);
    job->setSettings(settings);
    QEventLoop loop;
    QObject::connect(job, &Pantrelle::Job::finished, &loop, &QEventLoop::quit);
    job->start();
    loop.exec();
    if (job->error() == Pantrelle::NoError)
        return SuccessStatus;
    printError(job->errorString());
    return job->error();
}

int writeEntry(const Command &command, QSettings *settings)
{
    QByteArray secret;
    const QString prompt = QStringLiteral("Secret for %1 %2: ").arg(command.service, command.key);
    switch (readSecret(prompt, command.allowEmpty, &secret)) {
    case SecretInput::Read:
        break;
    case SecretInput::NothingEntered:
        printError(QStringLiteral("no secret entered; nothing stored"));
        return NothingEnteredStatus;
    case SecretInput::Empty:
        printError(QStringLiteral("the secret is empty; nothing stored (--allow-empty stores an empty secret)"));
        return EmptySecretStatus;
    case SecretInput::Failed:
        printError(QStringLiteral("could not read the secret from standard input"));
        return Pantrelle::OperationFailed;
    }
    Pantrelle::WritePasswordJob job(command.service);
    if (command.binary) {
        job.setBinaryData(secret);
    } else {
        QString text;
        if (!decodeText(secret, &text))
            return usageError(QStringLiteral("the secret is not UTF-8 text without zero bytes; use --binary"));
        job.setTextData(text);
    }
    return runJob(command, settings, &job);
}

int readEntry(const Command &command, QSettings *settings)
{
    Pantrelle::ReadPasswordJob job(command.service);
    const int status = runJob(command, settings, &job);
    if (status != SuccessStatus)
        return status;
    // Binary data shown as text would look like a secret and not be one.
    if (!command.binary && job.isBinary()) {
        printError(QStringLiteral("the entry holds binary data; read it with --binary"));
        return BinaryEntryStatus;
    }
    QByteArray output = command.binary ? job.binaryData() : utf8Text(job.binaryData()).toUtf8();
    // A newline belongs to what a person reads, never to what a script captures.
    if (!command.binary && isTerminal(STDOUT_FILENO))
        output.append('\n');
    return writeToStandardOutput(output) ? SuccessStatus : outputFailure();
}

// Whether any part of the entry is there, a half-written one's included, since a delete removes
// those too.
bool listsKey(const Pantrelle::ListPasswordsJob &list, const QString &key)
{
    // The settings give keys with repeated, leading and trailing slashes folded.
    const QString folded = key.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
    return list.keys().contains(key) || list.keyPairsWithoutData().contains(key)
        || list.dataWithoutKeyPair().contains(folded);
}

// The library deletes a missing entry without complaint; a script that asked for a delete learns
// that there was nothing to delete, unless it said that this is no failure.
int deleteEntry(const Command &command, QSettings *settings)
{
    bool wasThere = true;
    if (!command.ignoreMissing) {
        Pantrelle::ListPasswordsJob list(command.service);
        const int status = runJob(command, settings, &list);
        if (status != SuccessStatus)
            return status;
        wasThere = listsKey(list, command.key);
    }
    // Deleting all the same leaves nothing behind that the listing did not see.
    Pantrelle::DeletePasswordJob job(command.service);
    const int status = runJob(command, settings, &job);
    if (status != SuccessStatus || wasThere)
        return status;
    printError(QStringLiteral("Entry not found; nothing deleted"));
    return Pantrelle::EntryNotFound;
}

int listEntries(const Command &command, QSettings *settings)
{
    Pantrelle::ListPasswordsJob job(command.service);
    const int status = runJob(command, settings, &job);
    if (status != SuccessStatus)
        return status;
    const char separator = command.nullSeparated ? '\0' : '\n';
    QByteArray output;
    for (const QString &key : job.keys())
        output += key.toUtf8() + separator;
    // Standard output stays the complete entries alone, for scripts.
    for (const QString &key : job.keyPairsWithoutData())
        printError(QStringLiteral("not listed: '%1' has a key pair but no data in these settings").arg(key));
    for (const QString &key : job.dataWithoutKeyPair())
        printError(QStringLiteral("not listed: '%1' has data but no key pair of this service").arg(key));
    return writeToStandardOutput(output) ? SuccessStatus : outputFailure();
}

int clearEntries(const Command &command, QSettings *settings)
{
    if (!command.force && isTerminal(STDIN_FILENO)) {
        Pantrelle::ListPasswordsJob list(command.service);
        const int status = runJob(command, settings, &list);
        if (status != SuccessStatus)
            return status;
        const QString question =
            QStringLiteral("Delete all %1 entries of %2? [y/N] ").arg(list.keys().size()).arg(command.service);
        if (!confirm(question)) {
            printError(QStringLiteral("not confirmed; nothing deleted"));
            return NotConfirmedStatus;
        }
    }
    Pantrelle::DeleteAllPasswordsJob job(command.service);
    return runJob(command, settings, &job);
}

int runCommand(const Command &command, QSettings *settings)
{
    switch (command.action) {
    case Command::Write:
        return writeEntry(command, settings);
    case Command::Read:
        return readEntry(command, settings);
    case Command::Delete:
        return deleteEntry(command, settings);
    case Command::List:
        return listEntries(command, settings);
    case Command::Clear:
        return clearEntries(command, settings);
    }
    Q_UNREACHABLE();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral(PANTRELLE_COMMAND_NAME));
    QCoreApplication::setApplicationVersion(QStringLiteral(PANTRELLE_VERSION));

    QCommandLineParser parser;
    describeCommandLine(parser);
    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(parser.errorText());
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        std::fputs(qUtf8Printable(helpText(parser)), stdout);
        return SuccessStatus;
    }
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();

    Command command;
    QString reason;
    if (!parseCommand(parser, &command, &reason))
        return usageError(reason);

    std::unique_ptr<QSettings> settings;
    if (!command.settingsFile.isEmpty())
        settings = std::make_unique<QSettings>(command.settingsFile, QSettings::IniFormat);
    return runCommand(command, settings.get());
}
