// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "fulldiskentries.h"
#include "helperprocess.h"

#include <jobrunner.h>

#include <pantrellehost/hostplatform.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Many entries of both stored forms: data of one RSA block and envelopes.
const int entryCount = 24;
// QSettings notices a full file system itself once the file outgrows its 16 KiB write buffer,
// which it then writes out in parts; below that a write cut short goes unreported. The tmpfs
// rows take a file of the first entries only, which stays below it.
const int smallEntryCount = 6;
const int blockValueSize = 100;
const int envelopeValueSize = 600;

enum class Limit {
    FileSize,  // RLIMIT_FSIZE of the helper process: no privilege needed
    FileSystem // a size-limited tmpfs in a mount namespace of the helper's own
};

QString entryKey(int index)
{
    return QStringLiteral("entry%1").arg(index, 2, 10, QLatin1Char('0'));
}

QByteArray fileContents(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

Q_DECLARE_METATYPE(Limit)

class TestFullDisk : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void nothingStoredIsLost_data();
    void nothingStoredIsLost();

private:
    // Runs the helper's job on settingsFile; false, with the reason in *skip, where the limit
    // cannot be set up here.
    bool runHelper(Limit limit, bool roomToSpare, const QString &settingsFile, qint64 fileSize,
                   const QStringList &job, QByteArray *output, QString *skip);

    QTemporaryDir directory;
    QByteArray entriesFile;
    QMap<QString, QByteArray> entries;
    QByteArray smallEntriesFile;
    QMap<QString, QByteArray> smallEntries;
    int rowNumber = 0;
};

void TestFullDisk::initTestCase()
{
    QVERIFY(directory.isValid());
    PantrelleHost::setKeyStoreLocation(directory.filePath(QStringLiteral("keystore")));
    const QString fileName = directory.filePath(QStringLiteral("entries.ini"));
    QSettings settings(fileName, QSettings::IniFormat);
    for (int index = 0; index < entryCount; ++index) {
        const QString key = entryKey(index);
        const QByteArray value = fullDiskValue(key, index % 2 ? envelopeValueSize : blockValueSize);
        QCOMPARE(writeEntry(&settings, fullDiskService, key, value).error, Pantrelle::NoError);
        entries.insert(key, value);
        if (entries.size() == smallEntryCount) {
            smallEntriesFile = fileContents(fileName);
            smallEntries = entries;
        }
    }
    QVERIFY(smallEntriesFile.size() < 12 * 1024);
    entriesFile = fileContents(fileName);
    QVERIFY(!entriesFile.isEmpty());
}

void TestFullDisk::nothingStoredIsLost_data()
{
    QTest::addColumn<Limit>("limit");
    QTest::addColumn<bool>("roomToSpare");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("size");

    const QString write = QStringLiteral("write");
    const QString block = entryKey(0);
    const QString envelope = entryKey(1);
    for (const Limit limit : {Limit::FileSize, Limit::FileSystem}) {
        const char *name = limit == Limit::FileSize ? "file size limit" : "full file system";
        QTest::addRow("%s: new one-block entry", name) << limit << false << write << "new block" << blockValueSize;
        QTest::addRow("%s: new envelope", name) << limit << false << write << "new envelope" << envelopeValueSize;
        QTest::addRow("%s: one block overwritten by an envelope", name) << limit << false << write << block << envelopeValueSize;
        QTest::addRow("%s: envelope overwritten by a longer one", name) << limit << false << write << envelope << 2 * envelopeValueSize;
        QTest::addRow("%s: new entry with room to spare", name) << limit << true << write << "roomy" << envelopeValueSize;
    }
    // A delete writes the file anew too, but never a larger one than the size limit already let
    // through: only a full file system refuses it.
    QTest::newRow("full file system: one-block entry deleted") << Limit::FileSystem << false << "delete" << block << 0;
    QTest::newRow("full file system: envelope deleted") << Limit::FileSystem << false << "delete" << envelope << 0;
    QTest::newRow("full file system: deleted with room to spare") << Limit::FileSystem << true << "delete" << entryKey(3) << 0;
}

void TestFullDisk::nothingStoredIsLost()
{
    QFETCH(Limit, limit);
    QFETCH(bool, roomToSpare);
    QFETCH(QString, operation);
    QFETCH(QString, key);
    QFETCH(int, size);

    const QByteArray &before = limit == Limit::FileSize ? entriesFile : smallEntriesFile;
    const QString fileName = directory.filePath(QStringLiteral("row%1.ini").arg(++rowNumber));
    {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(before), qint64(before.size()));
    }
    QStringList job{operation, key};
    if (operation == QLatin1String("write"))
        job << QString::number(size);

    QByteArray output;
    QString skip;
    if (!runHelper(limit, roomToSpare, fileName, before.size(), job, &output, &skip)) {
        if (!skip.isEmpty())
            QSKIP(qPrintable(skip));
        QFAIL(output.constData());
    }
    const QStringList fields = QString::fromUtf8(output).trimmed().split(QLatin1Char(' '));
    QCOMPARE(fields.size(), 2);
    const int error = fields.at(0).toInt();
    const QString message = QString::fromUtf8(fromHex(fields.at(1)));

    QMap<QString, QByteArray> expected = limit == Limit::FileSize ? entries : smallEntries;
    if (roomToSpare) {
        QCOMPARE(error, int(Pantrelle::NoError));
        if (operation == QLatin1String("write"))
            expected.insert(key, fullDiskValue(key, size));
        else
            expected.remove(key);
    } else {
        QCOMPARE(error, int(Pantrelle::AccessError));
        QCOMPARE(message, operation == QLatin1String("write")
                              ? QStringLiteral("Could not store data in settings: access error")
                              : QStringLiteral("Could not delete data from settings: access error"));
        QCOMPARE(fileContents(fileName), before);
    }

    // Every entry reads back as it should, and nothing else is there.
    QSettings settings(fileName, QSettings::IniFormat);
    QCOMPARE(settings.status(), QSettings::NoError);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const JobResult read = readEntry(&settings, fullDiskService, it.key());
        QCOMPARE(read.error, Pantrelle::NoError);
        QCOMPARE(read.data, it.value());
    }
    if (!expected.contains(key))
        QCOMPARE(readEntry(&settings, fullDiskService, key).error, Pantrelle::EntryNotFound);
    QCOMPARE(settings.childGroups().size(), expected.size());
}

bool TestFullDisk::runHelper(Limit limit, bool roomToSpare, const QString &settingsFile, qint64 fileSize,
                             const QStringList &job, QByteArray *output, QString *skip)
{
    QProcess helper;
    helper.setProcessEnvironment(helperEnvironment(PantrelleHost::keyStoreLocation()));
    if (limit == Limit::FileSize) {
        // Just above the file as it is: any larger file is cut short at the limit.
        const qint64 bytes = roomToSpare ? 16 * fileSize : fileSize + 64;
        helper.start(QStringLiteral(FULLDISKWORKER), QStringList{settingsFile, QString::number(bytes)} + job);
    } else {
        // Half as much room again as the file takes: not enough to write it anew beside the old.
        const qint64 bytes = roomToSpare ? 64 * fileSize : fileSize * 3 / 2;
        const QString mountPoint = directory.filePath(QStringLiteral("mount%1").arg(rowNumber));
        if (!QDir().mkpath(mountPoint)) {
            *output = "cannot create the mount point";
            return false;
        }
        // The file goes into the tmpfs for the job and comes back out for the checks, as the
        // mount ends with the helper's namespace.
        const QString script = QStringLiteral(
            "mount -t tmpfs -o size=\"$1\" tmpfs \"$2\" || exit 97\n"
            "cp \"$3\" \"$2/entries.ini\" || exit 98\n"
            "\"$4\" \"$2/entries.ini\" 0 \"$5\" \"$6\" \"$7\"; status=$?\n"
            "cp \"$2/entries.ini\" \"$3\" || exit 98\n"
            "exit $status\n");
        helper.start(QStringLiteral("unshare"),
                     QStringList{QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--mount"),
                                 QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("fulldisk"),
                                 QString::number(bytes), mountPoint, settingsFile, QStringLiteral(FULLDISKWORKER)}
                         + job);
    }
    if (!helper.waitForStarted()) {
        if (limit == Limit::FileSystem) {
            *skip = QStringLiteral("unshare is not installed, so no tmpfs can be mounted");
            return false;
        }
        *output = "the helper did not start";
        return false;
    }
    helper.closeWriteChannel();
    if (!helper.waitForFinished(600000)) {
        helper.kill();
        helper.waitForFinished();
        *output = "the helper did not finish";
        return false;
    }
    *output = helper.readAllStandardOutput();
    const QByteArray errors = helper.readAllStandardError();
    if (limit == Limit::FileSystem && (helper.exitCode() == 97 || errors.startsWith("unshare:"))) {
        *skip = QStringLiteral("this machine lets no test mount a size-limited tmpfs (unshare: %1)")
                    .arg(QString::fromLocal8Bit(errors).trimmed());
        return false;
    }
    if (helper.exitStatus() != QProcess::NormalExit || helper.exitCode() != 0) {
        *output = "the helper failed with " + QByteArray::number(helper.exitCode()) + ": " + errors;
        return false;
    }
    return true;
}

QTEST_GUILESS_MAIN(TestFullDisk)
#include "tst_fulldisk.moc"
