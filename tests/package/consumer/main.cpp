// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

// Writes an entry into the settings file named on the command line, reads it back and exits 0
// only when the same text returns; says which Qt it ran on.
#include <pantrelle/keychain.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QSettings>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: consumer SETTINGS-FILE\n");
        return 2;
    }
    QSettings settings(QString::fromLocal8Bit(argv[1]), QSettings::IniFormat);
    const QString service = QStringLiteral("org.example.consumer");
    const QString key = QStringLiteral("token");
    const QString secret = QStringLiteral("installed and found");

    auto *write = new Pantrelle::WritePasswordJob(service);
    write->setKey(key);
    write->setSettings(&settings);
    write->setTextData(secret);
    QObject::connect(write, &Pantrelle::Job::finished, [&](Pantrelle::Job *written) {
        if (written->error() != Pantrelle::NoError) {
            std::fprintf(stderr, "write failed: %s\n", qUtf8Printable(written->errorString()));
            QCoreApplication::exit(1);
            return;
        }
        auto *read = new Pantrelle::ReadPasswordJob(service);
        read->setKey(key);
        read->setSettings(&settings);
        QObject::connect(read, &Pantrelle::Job::finished, [&secret](Pantrelle::Job *job) {
            const auto *readJob = static_cast<Pantrelle::ReadPasswordJob *>(job);
            if (readJob->error() != Pantrelle::NoError || readJob->textData() != secret) {
                std::fprintf(stderr, "read failed: %s\n", qUtf8Printable(readJob->errorString()));
                QCoreApplication::exit(1);
                return;
            }
            std::printf("wrote and read an entry through the installed library, on Qt %s\n", qVersion());
            QCoreApplication::exit(0);
        });
        read->start();
    });
    write->start();
    return QCoreApplication::exec();
}
