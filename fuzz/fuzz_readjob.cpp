// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

// Feeds arbitrary stored state through a read job: a whole settings file, typed settings values
// for an entry's data and mode, or a real stored payload with bytes changed, cut or added. Each
// read must end with exactly one finished() and a known error, without a JNI warning.
//
// The oracle: the real payloads are of plaintexts the harness knows (one RSA block, a long
// envelope and a short one). A read of a stored payload must return exactly its plaintext. A read
// of any other payload must fail, except for two limits of the stored form, which are counted and
// shown, not failed: a payload of one RSA block may pass its padding check by chance (about once
// in 110,000), and an envelope cut to its first block is a valid single block that holds the
// envelope's AES key. Any other success fails the run. The counts are printed when the process
// exits.
#include <jobrunner.h>

#include <pantrelle/keychain.h>
#include <pantrellehost/hostplatform.h>

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const QString service = QStringLiteral("org.pantrelle.fuzz");
const QString key = QStringLiteral("entry");

// A real payload and the plaintext it holds.
struct KnownEntry
{
    QByteArray plaintext;
    QByteArray payload;
};

struct Fixture
{
    QTemporaryDir directory;
    QString settingsFile;
    KnownEntry block;          // one RSA block
    KnownEntry envelope;       // an envelope of data too long for one block
    KnownEntry smallEnvelope;  // an envelope of data that would fit in one block
};

Fixture *fixture = nullptr;

struct OracleCounts
{
    long reads = 0;
    long successes = 0;
    long knownPlaintexts = 0;
    long chancePasses = 0;
    long wrappedKeys = 0;
};

OracleCounts counts;

void fail(const char *why)
{
    std::fprintf(stderr, "fuzz_readjob: %s\n", why);
    std::abort();
}

void printOracleCounts()
{
    std::fprintf(stderr,
                 "fuzz_readjob oracle: %ld reads, %ld succeeded: %ld with their known plaintext, "
                 "%ld envelopes cut to their first block that read back as its wrapped key, "
                 "%ld one-block payloads that passed their padding check by chance\n",
                 counts.reads, counts.successes, counts.knownPlaintexts, counts.wrappedKeys, counts.chancePasses);
}

KnownEntry writtenEntry(const QByteArray &plaintext, bool envelopeForSmallData)
{
    QSettings settings(fixture->settingsFile, QSettings::IniFormat);
    Pantrelle::WritePasswordJob job(service);
    job.setAutoDelete(false);
    job.setKey(key);
    job.setSettings(&settings);
    job.setBinaryData(plaintext);
    job.setEnvelopeForSmallData(envelopeForSmallData);
    const JobResult write = runJob(&job);
    if (write.finishedCount != 1)
        fail("a write job did not finish exactly once");
    if (write.error != Pantrelle::NoError)
        fail("the fixture's entry could not be written");
    return {plaintext, settings.value(key + QStringLiteral("/data")).toByteArray()};
}

// What a successful read returned must be the plaintext of the payload it read, unless that
// payload is none of the known ones and of one RSA block.
void checkSuccessfulRead(const QByteArray &payload, const QByteArray &data)
{
    ++counts.successes;
    for (const KnownEntry *known : {&fixture->block, &fixture->envelope, &fixture->smallEnvelope}) {
        if (payload != known->payload)
            continue;
        if (data != known->plaintext)
            fail("a stored payload read back as other data than was written");
        ++counts.knownPlaintexts;
        return;
    }
    const int blockSize = fixture->block.payload.size();
    if (payload.size() != blockSize)
        fail("a payload that is none of the stored ones read back without an error");
    // An envelope's first block is a single block of its own, which holds the envelope's AES key:
    // nothing in the stored form tells it from a one-block entry.
    for (const KnownEntry *known : {&fixture->envelope, &fixture->smallEnvelope}) {
        if (payload == known->payload.left(blockSize)) {
            if (data.size() != 32)
                fail("an envelope cut to its first block read back as other than its 32-byte key");
            if (++counts.wrappedKeys <= 10)
                std::fprintf(stderr, "fuzz_readjob: an envelope cut to its first block read back as its wrapped key\n");
            return;
        }
    }
    if (++counts.chancePasses <= 10)
        std::fprintf(stderr, "fuzz_readjob: a damaged one-block payload passed its padding check by chance and "
                             "read back as %d bytes\n", int(data.size()));
}

QVariant typedValue(uint8_t type, const QByteArray &bytes)
{
    switch (type % 7) {
    case 0:
        return bytes;
    case 1:
        return QString::fromUtf8(bytes);
    case 2:
        return bytes.toInt();
    case 3:
        return QString::fromLatin1(bytes).split(QLatin1Char(','));
    case 4:
        return QVariant();
    case 5:
        return bytes.toDouble();
    default:
        return !bytes.isEmpty();
    }
}

// The real payload with bytes of the input xored in at positions the input chooses, and cut or
// lengthened by the input's first byte.
QByteArray mutatedPayload(const QByteArray &payload, const uint8_t *data, size_t size)
{
    QByteArray mutated = payload;
    if (size == 0)
        return mutated;
    const int lengthChange = int(int8_t(data[0]));
    if (lengthChange < 0)
        mutated.chop(qMin(-lengthChange, int(mutated.size())));
    else
        mutated.append(QByteArray(lengthChange, char(lengthChange)));
    for (size_t index = 1; index + 1 < size && !mutated.isEmpty(); index += 2) {
        const int position = int((data[index] * 257 + index) % size_t(mutated.size()));
        mutated[position] = char(mutated.at(position) ^ char(data[index + 1]));
    }
    return mutated;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The corpus is entries of the host key store, never of the user's keyring.
    qputenv("PANTRELLE_BACKEND", "host");
    new QCoreApplication(*argc, *argv);
    fixture = new Fixture;
    fixture->settingsFile = fixture->directory.filePath(QStringLiteral("entries.ini"));
    PantrelleHost::setKeyStoreLocation(fixture->directory.filePath(QStringLiteral("keystore")));
    fixture->block = writtenEntry("a secret of one block", false);
    fixture->envelope = writtenEntry(QByteArray(700, 'e'), false);
    fixture->smallEnvelope = writtenEntry("a short secret in an envelope", true);
    // The fixture's directory holds key pairs and settings of every run; it goes when the run ends.
    std::atexit([] {
        printOracleCounts();
        delete fixture;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data + 3), int(size - 3));
    {
        QFile file(fixture->settingsFile);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fail("cannot write the settings file");
        if (data[0] % 3 == 0)
            file.write(rest);
    }
    QSettings settings(fixture->settingsFile, QSettings::IniFormat);
    switch (data[0] % 3) {
    case 1: {
        const int split = rest.isEmpty() ? 0 : data[1] % (rest.size() + 1);
        settings.setValue(key + QStringLiteral("/data"), typedValue(data[1] / 16 + data[2], rest.left(split)));
        settings.setValue(key + QStringLiteral("/type"), typedValue(data[2], rest.mid(split)));
        break;
    }
    case 2: {
        const KnownEntry *entries[] = {&fixture->block, &fixture->envelope, &fixture->smallEnvelope};
        const QByteArray &payload = entries[data[1] % 3]->payload;
        settings.setValue(key + QStringLiteral("/data"), mutatedPayload(payload, data + 3, size - 3));
        settings.setValue(key + QStringLiteral("/type"), data[2] % 2 ? QStringLiteral("Binary") : QStringLiteral("Text"));
        break;
    }
    default:
        break;
    }

    const JobResult read = readEntry(&settings, service, key);
    ++counts.reads;
    if (read.finishedCount != 1)
        fail("a read job did not finish exactly once");
    if (read.error == Pantrelle::NoError)
        checkSuccessfulRead(settings.value(key + QStringLiteral("/data")).toByteArray(), read.data);
    switch (read.error) {
    case Pantrelle::NoError:
    case Pantrelle::EntryNotFound:
    case Pantrelle::OperationFailed:
        break;
    default:
        fail("a read job ended with an error it has no reason for");
    }
    if (read.error != Pantrelle::NoError && read.errorString.isEmpty())
        fail("a failed read has no message");
    if (PantrelleHost::vmOutput().contains(QLatin1String("WARNING")))
        fail("the VM reported JNI misuse");
    return 0;
}
