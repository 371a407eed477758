// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "command.h"
#include "secretinput.h"

#include <pantrelle/keychain.h>

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#if QT_VERSION_MAJOR == 5
#include <QtCore/QTextCodec>
#else
#include <QtCore/QStringDecoder>
#endif

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// Distinct from the library's Error values, which are the exit status of a failed job.
const int usageErrorStatus = 2;

void printError(const QString &message)
{
    std::fprintf(stderr, "pantrelle: %s\n", qUtf8Printable(message));
}

int usageError(const QString &reason)
{
    printError(reason);
    return usageErrorStatus;
}

// The library reads text back only up to a zero byte, and a lossy decoding would store something
// other than what was given, so such input has to be written with --binary.
bool decodeText(const QByteArray &bytes, QString *text)
{
    if (bytes.contains('\0'))
        return false;
    // Both skip a leading byte order mark; both count a truncated last sequence as an error.
#if QT_VERSION_MAJOR == 5
    QTextCodec::ConverterState state;
    *text = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
#else
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *text = decoder(bytes);
    return !decoder.hasError();
#endif
}

bool writeToStandardOutput(const QByteArray &bytes)
{
    QFile output;
    return output.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered)
        && output.write(bytes) == bytes.size();
}

// Builds the write job from the secret on standard input; returns 0 or the exit status of the failure.
int prepareWrite(const Command &command, Pantrelle::WritePasswordJob *job)
{
    QByteArray secret;
    const QString prompt = QStringLiteral("Secret for %1 %2: ").arg(command.service, command.key);
    if (!readSecret(prompt, &secret)) {
        printError(QStringLiteral("could not read the secret from standard input"));
        return Pantrelle::OperationFailed;
    }
    if (command.binary) {
        job->setBinaryData(secret);
        return 0;
    }
    QString text;
    if (!decodeText(secret, &text))
        return usageError(QStringLiteral("the secret is not UTF-8 text without zero bytes; use --binary"));
    job->setTextData(text);
    return 0;
}

std::unique_ptr<Pantrelle::Job> createJob(const Command &command)
{
    switch (command.action) {
    case Command::Write:
        return std::make_unique<Pantrelle::WritePasswordJob>(command.service);
    case Command::Read:
        return std::make_unique<Pantrelle::ReadPasswordJob>(command.service);
    case Command::Delete:
        return std::make_unique<Pantrelle::DeletePasswordJob>(command.service);
    }
    Q_UNREACHABLE();
}

// The exit status of a finished job; a successful read also hands its data to standard output.
int finishJob(const Command &command, Pantrelle::Job *job)
{
    if (job->error() != Pantrelle::NoError) {
        printError(job->errorString());
        return job->error();
    }
    if (command.action != Command::Read)
        return 0;

    const auto *readJob = static_cast<const Pantrelle::ReadPasswordJob *>(job);
    QByteArray output = command.binary ? readJob->binaryData() : readJob->textData().toUtf8();
    // A newline belongs to what a person reads, never to what a script captures.
    if (!command.binary && isTerminal(STDOUT_FILENO))
        output.append('\n');
    if (!writeToStandardOutput(output)) {
        printError(QStringLiteral("could not write the secret to standard output"));
        return Pantrelle::OperationFailed;
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pantrelle"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PANTRELLE_VERSION));

    QCommandLineParser parser;
    describeCommandLine(parser);
    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(parser.errorText());
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();

    Command command;
    QString reason;
    if (!parseCommand(parser, &command, &reason))
        return usageError(reason);

    std::unique_ptr<QSettings> settings;
    if (!command.settingsFile.isEmpty())
        settings = std::make_unique<QSettings>(command.settingsFile, QSettings::IniFormat);

    const std::unique_ptr<Pantrelle::Job> job = createJob(command);
    job->setAutoDelete(false);
    job->setKey(command.key);
    job->setSettings(settings.get());
    if (command.action == Command::Write) {
        const int status = prepareWrite(command, static_cast<Pantrelle::WritePasswordJob *>(job.get()));
        if (status != 0)
            return status;
    }

    QObject::connect(job.get(), &Pantrelle::Job::finished, &app, [&command](Pantrelle::Job *finished) {
        QCoreApplication::exit(finishJob(command, finished));
    });
    job->start();
    return QCoreApplication::exec();
}
