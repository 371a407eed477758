// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

// Helper program of the move's kill table: runs on one settings file and the key store named by
// PANTRELLE_HOST_KEYSTORE, and reports on standard output, one line per event, keys and values
// in hex ("-" for empty):
//   change <n> <settings|keystore>   before the n-th change that would last (see below)
//   moved  /  moveerror <code> <message>
//   read <key> <value>  /  readerror <key> <code> <message>
//   listed <keys> <keyPairsWithoutData> <dataWithoutKeyPair>   each list's keys joined by newlines
//
//   moveworker SETTINGS setup SERVICE KEY=VALUE...  writes each entry of SERVICE without protections;
//                                                   a VALUE starting with "text:" as text
//   moveworker SETTINGS move SERVICE KEY|*          moves KEY (or every entry, for "*") to StrongBox;
//                                                   with KILL_BEFORE_CHANGE=N the process kills
//                                                   itself before its N-th change
//   moveworker SETTINGS verify SERVICE KEY|* KEYS...  reads KEYS and lists SERVICE, moves again,
//                                                   then reads and lists once more
// With MOVEWORKER_BACKGROUND=1 every job's key store work runs in the background.
//
// A change is what a kill can cut between: a save of the settings file (its rename into place)
// and a change of the key store (an entry file renamed into place or removed).
#include "helperprocess.h"

#include <jobrunner.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <csignal>
#include <cstdio>
#include <dlfcn.h>
#include <memory>
#include <unistd.h>

namespace {

void report(const QStringList &fields)
{
    const QByteArray line = fields.join(QLatin1Char(' ')).toUtf8() + '\n';
    if (::write(STDOUT_FILENO, line.constData(), size_t(line.size())) != line.size())
        std::abort();
}

QString hexOf(const QString &text)
{
    return toHex(text.toUtf8());
}

struct Watched
{
    QByteArray settingsFile;
    QByteArray keyStoreDirectory;
    int killBefore = 0;
    int changes = 0;
};

Watched &watched()
{
    static Watched state;
    return state;
}

bool inKeyStore(const char *path)
{
    const QByteArray &directory = watched().keyStoreDirectory;
    return !directory.isEmpty() && qstrncmp(path, directory.constData(), uint(directory.size())) == 0
        && path[directory.size()] == '/';
}

// Counts the change about to happen, and dies before it when it is the one asked for.
void beforeChange(const char *what)
{
    Watched &state = watched();
    ++state.changes;
    report({QStringLiteral("change"), QString::number(state.changes), QLatin1String(what)});
    if (state.changes == state.killBefore)
        ::raise(SIGKILL);
}

} // namespace

// Exported from the executable, these take the C library's place for Qt and the Java VM alike.
extern "C" __attribute__((visibility("default"))) int rename(const char *from, const char *to) noexcept
{
    using Rename = int (*)(const char *, const char *);
    static const auto systemRename = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "rename"));
    if (watched().settingsFile == to)
        beforeChange("settings");
    else if (inKeyStore(to))
        beforeChange("keystore");
    return systemRename(from, to);
}

extern "C" __attribute__((visibility("default"))) int unlink(const char *path) noexcept
{
    using Unlink = int (*)(const char *);
    static const auto systemUnlink = reinterpret_cast<Unlink>(::dlsym(RTLD_NEXT, "unlink"));
    // Temporary files of the key store start with a dot; removing one changes no entry.
    if (inKeyStore(path) && QFileInfo(QFile::decodeName(path)).fileName().at(0) != QLatin1Char('.'))
        beforeChange("keystore");
    return systemUnlink(path);
}

namespace {

int setup(QSettings *settings, const QString &service, const QStringList &entries)
{
    for (const QString &entry : entries) {
        const QString key = entry.section(QLatin1Char('='), 0, 0);
        const QString value = entry.section(QLatin1Char('='), 1);
        const JobResult written = value.startsWith(QLatin1String("text:"))
            ? writeTextEntry(settings, service, key, value.mid(5))
            : writeEntry(settings, service, key, value.toUtf8());
        if (written.error != Pantrelle::NoError)
            return 1;
    }
    return 0;
}

void move(QSettings *settings, const QString &service, const QString &key)
{
    Pantrelle::MovePasswordJob job(service);
    job.setAutoDelete(false);
    job.setSettings(settings);
    job.setKey(key);
    job.setAllEntries(key == QLatin1String("*"));
    job.setProtections(Pantrelle::StrongBox);
    const JobResult moved = runJob(&job);
    if (moved.finishedCount == 1 && moved.error == Pantrelle::NoError)
        report({QStringLiteral("moved")});
    else
        report({QStringLiteral("moveerror"), QString::number(moved.error), hexOf(moved.errorString)});
}

void look(QSettings *settings, const QString &service, const QStringList &keys)
{
    for (const QString &key : keys) {
        const JobResult read = readEntry(settings, service, key);
        if (read.finishedCount == 1 && read.error == Pantrelle::NoError)
            report({QStringLiteral("read"), hexOf(key), toHex(read.binary ? read.data : "text:" + read.data)});
        else
            report({QStringLiteral("readerror"), hexOf(key), QString::number(read.error), hexOf(read.errorString)});
    }
    Pantrelle::ListPasswordsJob list(service);
    list.setAutoDelete(false);
    list.setSettings(settings);
    const JobResult listed = runJob(&list);
    const auto joined = [](const QStringList &keys) { return hexOf(keys.join(QLatin1Char('\n'))); };
    if (listed.error == Pantrelle::NoError)
        report({QStringLiteral("listed"), joined(list.keys()), joined(list.keyPairsWithoutData()),
                joined(list.dataWithoutKeyPair())});
    else
        report({QStringLiteral("listerror"), QString::number(listed.error), hexOf(listed.errorString)});
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 5) {
        std::fprintf(stderr, "usage: moveworker SETTINGS setup|move|verify SERVICE ARGUMENTS...\n");
        return 2;
    }
    QSettings settings(arguments.at(1), QSettings::IniFormat);
    watched().settingsFile = QFile::encodeName(QFileInfo(arguments.at(1)).absoluteFilePath());
    watched().keyStoreDirectory =
        QFile::encodeName(QFileInfo(qEnvironmentVariable("PANTRELLE_HOST_KEYSTORE")).absoluteFilePath());
    watched().killBefore = qEnvironmentVariableIntValue("KILL_BEFORE_CHANGE");
    Pantrelle::Job::setDefaultKeyStoreInBackground(qEnvironmentVariableIntValue("MOVEWORKER_BACKGROUND") == 1);
    const QString mode = arguments.at(2);
    const QString service = arguments.at(3);
    if (mode == QLatin1String("setup"))
        return setup(&settings, service, arguments.mid(4));
    if (mode == QLatin1String("move")) {
        move(&settings, service, arguments.at(4));
        return 0;
    }
    if (mode == QLatin1String("verify") && arguments.size() >= 6) {
        look(&settings, service, arguments.mid(5));
        move(&settings, service, arguments.at(4));
        look(&settings, service, arguments.mid(5));
        return 0;
    }
    std::fprintf(stderr, "moveworker: unknown mode %s\n", qPrintable(mode));
    return 2;
}
