// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "keypairgeneration.h"

#include <javacalls.h>

#include <pantrellehost/hostplatform.h>

#include <jniapi.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>
#include <sys/stat.h>

using namespace JavaCalls;

Q_DECLARE_METATYPE(SpecArgument)

// Fails the test with the pending Java exception's class and message, and clears it.
#define QVERIFY_NO_JAVA_EXCEPTION()                                                                                    \
    do {                                                                                                               \
        const JavaException pending = takeException();                                                                 \
        QVERIFY2(pending.className.isEmpty(), qPrintable(pending.className + QLatin1String(": ") + pending.message));   \
    } while (false)

namespace {

const QByteArray plainText = QByteArrayLiteral("correct horse battery staple");

QString javaClassName(const JniObject &object)
{
    return jni::callObjectMethod(object, "getClass", "()Ljava/lang/Class;").callObjectMethod<jstring>("getName").toString();
}

bool javaEquals(const JniObject &left, const JniObject &right)
{
    return checkedCall<jboolean>(left, "equals", "(Ljava/lang/Object;)Z", right.object());
}

mode_t permissionBits(const QString &path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & 07777;
}

// Everything below a directory, hidden files included.
QStringList filesBelow(const QString &directory)
{
    QStringList files;
    QDirIterator it(directory, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

QStringList entryFiles(const QString &directory)
{
    return QDir(directory).entryList({QStringLiteral("*.key")}, QDir::Files | QDir::Dirs | QDir::Hidden);
}

// Whether some process waits for a POSIX lock on the file: /proc/locks marks waiters with "->".
bool lockIsAwaited(const QString &path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    const QByteArray inode = ':' + QByteArray::number(qulonglong(status.st_ino)) + ' ';
    const QList<QByteArray> lines = locks.readAll().split('\n');
    return std::any_of(lines.cbegin(), lines.cend(),
                       [&inode](const QByteArray &line) { return line.contains("->") && line.contains(inode); });
}

struct PeerResult
{
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

PeerResult runPeer(const QStringList &arguments)
{
    QProcess peer;
    peer.start(QStringLiteral(HOSTKEYSTOREPEER_PATH), arguments);
    peer.closeWriteChannel();
    if (!peer.waitForFinished(120000))
        return {};
    return {peer.exitStatus() == QProcess::NormalExit ? peer.exitCode() : -1, peer.readAllStandardOutput().trimmed(),
            peer.readAllStandardError()};
}

}

class TestHostKeyStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void roundTrip();
    void certificateFields_data();
    void certificateFields();
    void builderArguments_data();
    void builderArguments();
    void rsaPairsHaveTheirSizeAndExponent_data();
    void rsaPairsHaveTheirSizeAndExponent();
    void generatorTakesOnlySpec();
    void loadRequiredBeforeUse();
    void persistsBetweenProcesses();
    void generationReplacesPairOfOtherProcess();
    void permissions();
    void hostileAliases_data();
    void hostileAliases();
    void damagedEntryFailsOnlyItsAlias_data();
    void damagedEntryFailsOnlyItsAlias();
    void lockOfOtherProcessBlocksChange();
    void staleTemporaryFilesGoAtOpen();
    void temporaryFileOfLiveWriterStays();
    void faultSwitches_data();
    void faultSwitches();
    void memoryStore();

private:
    QString storePath() const;

    std::unique_ptr<QTemporaryDir> root;
};

void TestHostKeyStore::init()
{
    root = std::make_unique<QTemporaryDir>();
    QVERIFY(root->isValid());
    PantrelleHost::setKeyStoreLocation(storePath());
}

void TestHostKeyStore::cleanup()
{
    PantrelleHost::resetFaults();
    root.reset();
    QVERIFY_NO_JAVA_EXCEPTION();
}

QString TestHostKeyStore::storePath() const
{
    return root->filePath(QStringLiteral("keystore"));
}

void TestHostKeyStore::roundTrip()
{
    const JniObject keyStore = openKeyStore();
    QVERIFY_NO_JAVA_EXCEPTION();
    const QString alias = QStringLiteral("service/key");
    QVERIFY(!containsAlias(keyStore, alias));

    const JniObject keyPair = generateKeyPair(alias);
    QVERIFY_NO_JAVA_EXCEPTION();
    QVERIFY(keyPair.isValid());
    QVERIFY(containsAlias(keyStore, alias));

    const JniObject entry = getEntry(keyStore, alias);
    QVERIFY_NO_JAVA_EXCEPTION();
    QCOMPARE(javaClassName(entry), QStringLiteral("java.security.KeyStore$PrivateKeyEntry"));
    QVERIFY(javaEquals(jni::callObjectMethod(keyPair, "getPublic", "()Ljava/security/PublicKey;"), publicKeyOf(entry)));

    const QByteArray cipherText = rsaEncrypt(publicKeyOf(entry), plainText);
    QVERIFY_NO_JAVA_EXCEPTION();
    QCOMPARE(cipherText.size(), 256);
    QCOMPARE(rsaDecrypt(privateKeyOf(entry), cipherText), plainText);
    QVERIFY_NO_JAVA_EXCEPTION();
    // BouncyCastle only builds certificates: the cipher must stay the JDK's.
    QVERIFY(!jni::callStaticObjectMethod("java/security/Security", "getProvider",
                                                       "(Ljava/lang/String;)Ljava/security/Provider;",
                                                       javaString(QStringLiteral("BC")).object())
                 .isValid());

    deleteEntry(keyStore, alias);
    QVERIFY_NO_JAVA_EXCEPTION();
    QVERIFY(!containsAlias(keyStore, alias));
    QVERIFY(!getEntry(keyStore, alias).isValid());
    deleteEntry(keyStore, alias);
    deleteEntry(keyStore, QStringLiteral("never/created"));
    QVERIFY(!getEntry(keyStore, QStringLiteral("never/created")).isValid());
    QVERIFY_NO_JAVA_EXCEPTION();
}

void TestHostKeyStore::certificateFields_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("serialNumber");
    QTest::addColumn<qint64>("startMsecs");
    QTest::addColumn<qint64>("endMsecs");
    // Certificates hold UTCTime up to 2049 and GeneralizedTime after, both to the second.
    QTest::newRow("the library's fields, past 2050")
        << "CN=Pantrelle, O=Rozivoz Izodivoro" << "1" << qint64(1700000000123) << qint64(4824107200456);
    QTest::newRow("UTCTime range, long serial") << "CN=Test, OU=Unit, O=Example, C=DE"
                                                << "123456789012345678901234567890" << qint64(946684800999)
                                                << qint64(2524607999000);
    QTest::newRow("end equal to start") << "CN=Same" << "7" << qint64(1600000000500) << qint64(1600000000500);
}

void TestHostKeyStore::certificateFields()
{
    QFETCH(QString, subject);
    QFETCH(QString, serialNumber);
    QFETCH(qint64, startMsecs);
    QFETCH(qint64, endMsecs);

    SpecFields fields;
    fields.alias = QStringLiteral("certificate/fields");
    fields.subject = subject;
    fields.serialNumber = serialNumber;
    fields.startMsecs = startMsecs;
    fields.endMsecs = endMsecs;
    QVERIFY(generateKeyPair(keyPairSpec(fields)).isValid());
    QVERIFY_NO_JAVA_EXCEPTION();

    const JniObject keyStore = openKeyStore();
    const JniObject certificate = certificateOf(getEntry(keyStore, fields.alias));
    QVERIFY_NO_JAVA_EXCEPTION();

    const JniObject expectedName = jni::newObject("javax/security/auth/x500/X500Principal", "(Ljava/lang/String;)V",
                                         javaString(subject).object());
    QVERIFY(javaEquals(jni::callObjectMethod(certificate, "getSubjectX500Principal",
                                                    "()Ljavax/security/auth/x500/X500Principal;"),
                       expectedName));
    QVERIFY(javaEquals(jni::callObjectMethod(certificate, "getIssuerX500Principal",
                                                    "()Ljavax/security/auth/x500/X500Principal;"),
                       expectedName));
    QCOMPARE(jni::callObjectMethod(certificate, "getSerialNumber", "()Ljava/math/BigInteger;").toString(), serialNumber);
    QCOMPARE(checkedCall<jlong>(jni::callObjectMethod(certificate, "getNotBefore", "()Ljava/util/Date;"), "getTime", "()J") / 1000,
             startMsecs / 1000);
    QCOMPARE(checkedCall<jlong>(jni::callObjectMethod(certificate, "getNotAfter", "()Ljava/util/Date;"), "getTime", "()J") / 1000,
             endMsecs / 1000);
    QCOMPARE(checkedCall<jint>(certificate, "getVersion", "()I"), 3);
    QCOMPARE(jni::callObjectMethod<jstring>(certificate, "getSigAlgName").toString(), QStringLiteral("SHA256withRSA"));

    const JniObject publicKey = jni::callObjectMethod(certificate, "getPublicKey", "()Ljava/security/PublicKey;");
    QCOMPARE(checkedCall<jint>(jni::callObjectMethod(publicKey, "getModulus", "()Ljava/math/BigInteger;"), "bitLength", "()I"),
             2048);
    // Self-signed: the certificate's own key verifies its signature.
    jni::callMethod<void>(certificate, "verify", "(Ljava/security/PublicKey;)V", publicKey.object());
    QVERIFY_NO_JAVA_EXCEPTION();

    const JniObject chain = jni::callObjectMethod(keyStore, 
        "getCertificateChain", "(Ljava/lang/String;)[Ljava/security/cert/Certificate;",
        javaString(fields.alias).object());
    QVERIFY_NO_JAVA_EXCEPTION();
    JniEnvironment env;
    QCOMPARE(env->GetArrayLength(chain.object<jobjectArray>()), 1);
}

void TestHostKeyStore::builderArguments_data()
{
    QTest::addColumn<SpecArgument>("nullArgument");
    QTest::addColumn<SpecArgument>("missingArgument");
    QTest::addColumn<QString>("alias");
    QTest::addColumn<qint64>("endMsecs");
    QTest::addColumn<QString>("exceptionClass");
    QTest::addColumn<QString>("message");

    const QString npe = QStringLiteral("java.lang.NullPointerException");
    const QString iae = QStringLiteral("java.lang.IllegalArgumentException");
    const qint64 end = SpecFields().endMsecs;
    const SpecArgument none = SpecArgument::None;
    QTest::newRow("null context") << SpecArgument::Context << none << "a" << end << npe << "context == null";
    QTest::newRow("null alias") << SpecArgument::Alias << none << "a" << end << npe << "alias == null";
    QTest::newRow("null subject") << SpecArgument::Subject << none << "a" << end << npe << "subject == null";
    QTest::newRow("null serial number")
        << SpecArgument::SerialNumber << none << "a" << end << npe << "serialNumber == null";
    QTest::newRow("null start date") << SpecArgument::StartDate << none << "a" << end << npe << "startDate == null";
    QTest::newRow("null end date") << SpecArgument::EndDate << none << "a" << end << npe << "endDate == null";
    QTest::newRow("alias never set")
        << none << SpecArgument::Alias << "a" << end << iae << "keyStoreAlias must not be empty";
    QTest::newRow("empty alias") << none << none << "" << end << iae << "keyStoreAlias must not be empty";
    QTest::newRow("subject never set") << none << SpecArgument::Subject << "a" << end << iae << "subjectDN == null";
    QTest::newRow("serial number never set")
        << none << SpecArgument::SerialNumber << "a" << end << iae << "serialNumber == null";
    QTest::newRow("start never set") << none << SpecArgument::StartDate << "a" << end << iae << "startDate == null";
    QTest::newRow("end never set") << none << SpecArgument::EndDate << "a" << end << iae << "endDate == null";
    QTest::newRow("end before start")
        << none << none << "a" << SpecFields().startMsecs - 1 << iae << "endDate < startDate";
    QTest::newRow("all set") << none << none << "a" << end << QString() << QString();
}

void TestHostKeyStore::builderArguments()
{
    QFETCH(SpecArgument, nullArgument);
    QFETCH(SpecArgument, missingArgument);
    QFETCH(QString, alias);
    QFETCH(qint64, endMsecs);
    QFETCH(QString, exceptionClass);
    QFETCH(QString, message);

    SpecFields fields;
    fields.alias = alias;
    fields.endMsecs = endMsecs;
    fields.nullArgument = nullArgument;
    fields.missingArgument = missingArgument;
    const JniObject spec = keyPairSpec(fields);
    const JavaException thrown = takeException();
    QCOMPARE(thrown.className, exceptionClass);
    QCOMPARE(thrown.message, message);
    QCOMPARE(spec.isValid(), exceptionClass.isEmpty());
}

void TestHostKeyStore::rsaPairsHaveTheirSizeAndExponent_data()
{
    QTest::addColumn<int>("keySize");
    QTest::addColumn<QString>("publicExponent");
    QTest::addColumn<bool>("parameterSpec");
    QTest::newRow("the library's, 2048 bits and F4") << 2048 << "65537" << false;
    QTest::newRow("1024 bits, exponent 3") << 1024 << "3" << true;
    QTest::newRow("odd length, 1025 bits") << 1025 << "65537" << true;
    QTest::newRow("3072 bits") << 3072 << "65537" << true;
}

void TestHostKeyStore::rsaPairsHaveTheirSizeAndExponent()
{
    QFETCH(int, keySize);
    QFETCH(QString, publicExponent);
    QFETCH(bool, parameterSpec);

    const JniObject keyStore = openKeyStore();
    QVERIFY_NO_JAVA_EXCEPTION();
    const int pairs = 3;
    QSet<QString> moduli;
    for (int index = 0; index < pairs; ++index) {
        SpecFields fields;
        fields.alias = QStringLiteral("rsa/pair%1").arg(index);
        if (parameterSpec) {
            fields.rsaKeySize = keySize;
            fields.rsaPublicExponent = publicExponent;
        }
        QVERIFY(generateKeyPair(keyPairSpec(fields)).isValid());
        QVERIFY_NO_JAVA_EXCEPTION();

        const JniObject entry = getEntry(keyStore, fields.alias);
        const JniObject publicKey = publicKeyOf(entry);
        QVERIFY_NO_JAVA_EXCEPTION();
        const JniObject modulus = jni::callObjectMethod(publicKey, "getModulus", "()Ljava/math/BigInteger;");
        QCOMPARE(checkedCall<jint>(modulus, "bitLength", "()I"), keySize);
        QCOMPARE(jni::callObjectMethod(publicKey, "getPublicExponent", "()Ljava/math/BigInteger;").toString(),
                 publicExponent);
        moduli.insert(modulus.toString());
        // Decryption takes the private key's primes and CRT parameters: one wrong among them garbles it.
        QCOMPARE(rsaDecrypt(privateKeyOf(entry), rsaEncrypt(publicKey, plainText)), plainText);
        QVERIFY_NO_JAVA_EXCEPTION();
    }
    QCOMPARE(moduli.size(), pairs);
}

void TestHostKeyStore::generatorTakesOnlySpec()
{
    const JniObject generator = jni::callStaticObjectMethod(
        "java/security/KeyPairGenerator", "getInstance",
        "(Ljava/lang/String;Ljava/lang/String;)Ljava/security/KeyPairGenerator;",
        javaString(QStringLiteral("RSA")).object(), javaString(QStringLiteral("AndroidKeyStore")).object());
    QVERIFY_NO_JAVA_EXCEPTION();

    jni::callObjectMethod(generator, "generateKeyPair", "()Ljava/security/KeyPair;");
    QCOMPARE(takeException().className, QStringLiteral("java.lang.IllegalStateException"));

    jni::callMethod<void>(generator, "initialize", "(I)V", jint(2048));
    QCOMPARE(takeException().className, QStringLiteral("java.lang.IllegalArgumentException"));

    const JniObject publicExponent = JniObject::getStaticObjectField(
        "java/security/spec/RSAKeyGenParameterSpec", "F4", "Ljava/math/BigInteger;");
    const JniObject rsaSpec = jni::newObject("java/security/spec/RSAKeyGenParameterSpec", "(ILjava/math/BigInteger;)V",
                                    jint(2048), publicExponent.object());
    jni::callMethod<void>(generator, "initialize", "(Ljava/security/spec/AlgorithmParameterSpec;)V", rsaSpec.object());
    QCOMPARE(takeException().className, QStringLiteral("java.security.InvalidAlgorithmParameterException"));

    // A refused initialisation leaves the generator without a spec.
    jni::callObjectMethod(generator, "generateKeyPair", "()Ljava/security/KeyPair;");
    QCOMPARE(takeException().className, QStringLiteral("java.lang.IllegalStateException"));
    QVERIFY(!QFileInfo::exists(storePath()));
}

void TestHostKeyStore::loadRequiredBeforeUse()
{
    const JniObject keyStore = jni::callStaticObjectMethod(
        "java/security/KeyStore", "getInstance", "(Ljava/lang/String;)Ljava/security/KeyStore;",
        javaString(QStringLiteral("AndroidKeyStore")).object());
    QVERIFY_NO_JAVA_EXCEPTION();
    const QString keyStoreException = QStringLiteral("java.security.KeyStoreException");

    containsAlias(keyStore, QStringLiteral("a"));
    QCOMPARE(takeException().className, keyStoreException);
    getEntry(keyStore, QStringLiteral("a"));
    QCOMPARE(takeException().className, keyStoreException);
    deleteEntry(keyStore, QStringLiteral("a"));
    QCOMPARE(takeException().className, keyStoreException);

    // The store has no stream form: only load(null) opens it.
    const JniObject stream = jni::newObject("java/io/ByteArrayInputStream", "([B)V", javaByteArray("x").object());
    jni::callMethod<void>(keyStore, "load", "(Ljava/io/InputStream;[C)V", stream.object(), jobject(nullptr));
    QCOMPARE(takeException().className, QStringLiteral("java.lang.IllegalArgumentException"));

    jni::callMethod<void>(keyStore, "load", "(Ljava/security/KeyStore$LoadStoreParameter;)V", jobject(nullptr));
    QVERIFY_NO_JAVA_EXCEPTION();
    QVERIFY(!containsAlias(keyStore, QStringLiteral("a")));
    QVERIFY_NO_JAVA_EXCEPTION();
}

void TestHostKeyStore::persistsBetweenProcesses()
{
    const QString fromPeer = QStringLiteral("written by the peer");
    const PeerResult generated =
        runPeer({QStringLiteral("generate"), storePath(), QStringLiteral("peer/alias"), fromPeer});
    QVERIFY2(generated.exitCode == 0, generated.errors.constData());

    const JniObject entry = getEntry(openKeyStore(), QStringLiteral("peer/alias"));
    QVERIFY_NO_JAVA_EXCEPTION();
    QVERIFY(entry.isValid());
    QCOMPARE(rsaDecrypt(privateKeyOf(entry), QByteArray::fromBase64(generated.output)), fromPeer.toUtf8());
    QVERIFY_NO_JAVA_EXCEPTION();

    const JniObject keyPair = generateKeyPair(QStringLiteral("test/alias"));
    QVERIFY_NO_JAVA_EXCEPTION();
    const QByteArray cipherText =
        rsaEncrypt(jni::callObjectMethod(keyPair, "getPublic", "()Ljava/security/PublicKey;"), plainText);
    QVERIFY_NO_JAVA_EXCEPTION();
    const PeerResult decrypted = runPeer({QStringLiteral("decrypt"), storePath(), QStringLiteral("test/alias"),
                                          QString::fromLatin1(cipherText.toBase64())});
    QVERIFY2(decrypted.exitCode == 0, decrypted.errors.constData());
    QCOMPARE(decrypted.output, plainText);
}

void TestHostKeyStore::generationReplacesPairOfOtherProcess()
{
    // A pair made by another process replaces this one's, as a second generation does on a device.
    QVERIFY(generateKeyPair(QStringLiteral("shared/alias")).isValid());
    QVERIFY_NO_JAVA_EXCEPTION();
    const JniObject oldPublicKey = publicKeyOf(getEntry(openKeyStore(), QStringLiteral("shared/alias")));
    QVERIFY_NO_JAVA_EXCEPTION();

    const PeerResult generated =
        runPeer({QStringLiteral("generate"), storePath(), QStringLiteral("shared/alias"), QString::fromLatin1(plainText)});
    QVERIFY2(generated.exitCode == 0, generated.errors.constData());
    const JniObject entry = getEntry(openKeyStore(), QStringLiteral("shared/alias"));
    QVERIFY(!javaEquals(oldPublicKey, publicKeyOf(entry)));
    QCOMPARE(rsaDecrypt(privateKeyOf(entry), QByteArray::fromBase64(generated.output)), plainText);
    QVERIFY_NO_JAVA_EXCEPTION();
    QCOMPARE(entryFiles(storePath()).size(), 1);
}

void TestHostKeyStore::permissions()
{
    // With no umask to narrow them, only the modes given at creation can make these private.
    const mode_t previousUmask = ::umask(0);
    const QString store = root->filePath(QStringLiteral("parent/child/keystore"));
    PantrelleHost::setKeyStoreLocation(store);
    const JniObject keyPair = generateKeyPair(QStringLiteral("private/alias"));
    ::umask(previousUmask);
    QVERIFY_NO_JAVA_EXCEPTION();
    QVERIFY(keyPair.isValid());

    for (const QString &directory : {root->filePath(QStringLiteral("parent")),
                                     root->filePath(QStringLiteral("parent/child")), store})
        QCOMPARE(permissionBits(directory), mode_t(0700));
    const QStringList files = QDir(store).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(files.size(), 2);
    for (const QString &file : files)
        QCOMPARE(permissionBits(QDir(store).filePath(file)), mode_t(0600));
}

void TestHostKeyStore::hostileAliases_data()
{
    QTest::addColumn<QString>("alias");
    QTest::addColumn<bool>("generates");
    QTest::newRow("slash") << "a/b" << true;
    QTest::newRow("parent directory") << "../x" << true;
    QTest::newRow("dot dot") << ".." << true;
    QTest::newRow("absolute path") << "/tmp/x" << true;
    QTest::newRow("backslash") << "\\" << true;
    QTest::newRow("4 KB") << QString(4096, QLatin1Char('k')) << true;
    QTest::newRow("non-ASCII") << QStringLiteral("Grüße/ключ/鍵") << true;
    QTest::newRow("non-BMP") << QString::fromUtf8("\xF0\x9F\x94\x91/\xF0\x9D\x84\x9E") << true;
    QTest::newRow("NUL inside") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << true;
    QTest::newRow("unpaired surrogate") << QString(QChar(0xD800) + QStringLiteral("x")) << true;
    // KeyPairGeneratorSpec refuses an empty alias; looking it up must still be harmless.
    QTest::newRow("empty") << QString() << false;
}

void TestHostKeyStore::hostileAliases()
{
    QFETCH(QString, alias);
    QFETCH(bool, generates);

    const JniObject keyStore = openKeyStore();
    QVERIFY_NO_JAVA_EXCEPTION();
    const JniObject keyPair = generateKeyPair(alias);
    if (!generates) {
        QCOMPARE(takeException().className, QStringLiteral("java.lang.IllegalArgumentException"));
        QVERIFY(!containsAlias(keyStore, alias));
        QVERIFY(!getEntry(keyStore, alias).isValid());
        deleteEntry(keyStore, alias);
        QVERIFY_NO_JAVA_EXCEPTION();
        // Loading made the store's directory; nothing else is there, and nothing outside it.
        QVERIFY(entryFiles(storePath()).isEmpty());
        for (const QString &file : filesBelow(root->path()))
            QVERIFY2(file == storePath() || QFileInfo(file).path() == storePath(), qPrintable(file));
        return;
    }
    QVERIFY_NO_JAVA_EXCEPTION();
    QVERIFY(keyPair.isValid());

    QVERIFY(containsAlias(keyStore, alias));
    const JniObject entry = getEntry(keyStore, alias);
    QVERIFY_NO_JAVA_EXCEPTION();
    QCOMPARE(rsaDecrypt(privateKeyOf(entry), rsaEncrypt(publicKeyOf(entry), plainText)), plainText);
    QCOMPARE(aliases(keyStore), QStringList{alias});
    QVERIFY_NO_JAVA_EXCEPTION();

    const QStringList created = filesBelow(root->path());
    QCOMPARE(created.size(), 3); // the store directory, its lock file and the entry file
    for (const QString &file : created)
        QVERIFY2(file == storePath() || QFileInfo(file).path() == storePath(), qPrintable(file));
    const QStringList entries = entryFiles(storePath());
    QCOMPARE(entries.size(), 1);
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}\\.key$")).match(entries.first()).hasMatch());

    deleteEntry(keyStore, alias);
    QVERIFY_NO_JAVA_EXCEPTION();
    QVERIFY(!containsAlias(keyStore, alias));
    QVERIFY(entryFiles(storePath()).isEmpty());
}

void TestHostKeyStore::damagedEntryFailsOnlyItsAlias_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("truncated") << "truncated";
    QTest::newRow("empty") << "empty";
    QTest::newRow("garbage") << "garbage";
    QTest::newRow("directory in its place") << "directory";
    QTest::newRow("another alias's file") << "other alias";
}

void TestHostKeyStore::damagedEntryFailsOnlyItsAlias()
{
    QFETCH(QString, damage);
    const QString intact = QStringLiteral("intact/alias");
    const QString damaged = QStringLiteral("damaged/alias");

    QVERIFY(generateKeyPair(intact).isValid());
    const QString intactFile = QDir(storePath()).filePath(entryFiles(storePath()).value(0));
    QVERIFY(generateKeyPair(damaged).isValid());
    QVERIFY_NO_JAVA_EXCEPTION();
    QStringList files = entryFiles(storePath());
    QCOMPARE(files.size(), 2);
    files.removeOne(QFileInfo(intactFile).fileName());
    const QString damagedFile = QDir(storePath()).filePath(files.value(0));

    QFile file(damagedFile);
    if (damage == QLatin1String("truncated")) {
        QVERIFY(file.resize(file.size() / 2));
    } else if (damage == QLatin1String("empty")) {
        QVERIFY(file.resize(0));
    } else if (damage == QLatin1String("garbage")) {
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(2000, 'x'));
        file.close();
    } else if (damage == QLatin1String("directory")) {
        QVERIFY(file.remove());
        QVERIFY(QDir().mkdir(damagedFile));
    } else {
        QVERIFY(file.remove());
        QVERIFY(QFile::copy(intactFile, damagedFile));
    }

    const JniObject keyStore = openKeyStore();
    QVERIFY_NO_JAVA_EXCEPTION();
    QVERIFY(!getEntry(keyStore, damaged).isValid());
    QCOMPARE(takeException().className, QStringLiteral("java.security.KeyStoreException"));

    const JniObject entry = getEntry(keyStore, intact);
    QVERIFY_NO_JAVA_EXCEPTION();
    QCOMPARE(rsaDecrypt(privateKeyOf(entry), rsaEncrypt(publicKeyOf(entry), plainText)), plainText);
    // Listing skips or names the damaged alias, as far as its file still tells it, but never fails.
    QVERIFY(aliases(keyStore).contains(intact));
    QVERIFY_NO_JAVA_EXCEPTION();

    // Deleting the alias clears the damage, and a new pair can take its place.
    deleteEntry(keyStore, damaged);
    QVERIFY_NO_JAVA_EXCEPTION();
    QVERIFY(!containsAlias(keyStore, damaged));
    QVERIFY(generateKeyPair(damaged).isValid());
    QVERIFY(getEntry(keyStore, damaged).isValid());
    QVERIFY_NO_JAVA_EXCEPTION();
}

void TestHostKeyStore::lockOfOtherProcessBlocksChange()
{
    const QString alias = QStringLiteral("locked/alias");
    QVERIFY(generateKeyPair(alias).isValid());
    const JniObject keyStore = openKeyStore();
    QVERIFY_NO_JAVA_EXCEPTION();

    QProcess peer;
    peer.start(QStringLiteral(HOSTKEYSTOREPEER_PATH), {QStringLiteral("lock"), storePath()});
    QVERIFY(peer.waitForReadyRead(60000));
    QCOMPARE(peer.readLine().trimmed(), QByteArray("locked"));

    JavaException deleteException;
    std::unique_ptr<QThread> deleter(QThread::create([&keyStore, &alias, &deleteException] {
        deleteEntry(keyStore, alias);
        deleteException = takeException();
    }));
    deleter->start();
    QTRY_VERIFY_WITH_TIMEOUT(lockIsAwaited(QDir(storePath()).filePath(QStringLiteral(".lock"))), 60000);
    QVERIFY(deleter->isRunning());
    // Reads take no lock.
    QVERIFY(containsAlias(keyStore, alias));
    QVERIFY(getEntry(keyStore, alias).isValid());
    QVERIFY_NO_JAVA_EXCEPTION();

    peer.closeWriteChannel();
    QVERIFY(peer.waitForFinished(60000));
    QVERIFY(deleter->wait(60000));
    QVERIFY2(deleteException.className.isEmpty(), qPrintable(deleteException.message));
    QVERIFY(!containsAlias(keyStore, alias));
}

namespace {

// What a writer leaves while it writes an entry, and for good when it is killed before the rename.
QString writeTemporaryFile(const QString &directory, const QString &name)
{
    const QString path = QDir(directory).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("PHKS, a private key half written") <= 0)
        return QString();
    return path;
}

}

void TestHostKeyStore::staleTemporaryFilesGoAtOpen()
{
    QVERIFY(QDir().mkpath(storePath()));
    const QString stale = writeTemporaryFile(storePath(), QStringLiteral(".k3h2Z1.part"));
    const QString notOurs = writeTemporaryFile(storePath(), QStringLiteral("notes.part"));
    QVERIFY(!stale.isEmpty() && !notOurs.isEmpty());

    QVERIFY(openKeyStore().isValid());
    QVERIFY_NO_JAVA_EXCEPTION();
    QVERIFY(!QFile::exists(stale));
    QVERIFY(QFile::exists(notOurs));
    // The store goes on working as before.
    QVERIFY(generateKeyPair(QStringLiteral("after/sweep")).isValid());
    QVERIFY(containsAlias(openKeyStore(), QStringLiteral("after/sweep")));
    QVERIFY_NO_JAVA_EXCEPTION();
}

void TestHostKeyStore::temporaryFileOfLiveWriterStays()
{
    QVERIFY(QDir().mkpath(storePath()));
    const QString live = writeTemporaryFile(storePath(), QStringLiteral(".w9Xq4e.part"));
    QVERIFY(!live.isEmpty());

    // A writer in another process holds the lock for as long as its temporary file exists.
    QProcess peer;
    peer.start(QStringLiteral(HOSTKEYSTOREPEER_PATH), {QStringLiteral("lock"), storePath()});
    QVERIFY(peer.waitForReadyRead(60000));
    QCOMPARE(peer.readLine().trimmed(), QByteArray("locked"));
    QVERIFY(openKeyStore().isValid());
    QVERIFY_NO_JAVA_EXCEPTION();
    QVERIFY(QFile::exists(live));

    // Once the writer is gone, the next open removes what it left.
    peer.closeWriteChannel();
    QVERIFY(peer.waitForFinished(60000));
    QVERIFY(openKeyStore().isValid());
    QVERIFY_NO_JAVA_EXCEPTION();
    QVERIFY(!QFile::exists(live));
}

enum class Fault { KeyStoreLoad, KeyGeneration, NoActivity };
Q_DECLARE_METATYPE(Fault)

void TestHostKeyStore::faultSwitches_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("exceptionClass");
    QTest::newRow("key store load") << Fault::KeyStoreLoad << "java.io.IOException";
    QTest::newRow("key generation") << Fault::KeyGeneration << "java.security.ProviderException";
    // Without an activity the Builder gets a null context.
    QTest::newRow("no activity") << Fault::NoActivity << "java.lang.NullPointerException";
}

void TestHostKeyStore::faultSwitches()
{
    QFETCH(Fault, fault);
    QFETCH(QString, exceptionClass);
    const QString alias = QStringLiteral("fault/alias");
    const auto openAndGenerate = [&alias] {
        const JniObject keyStore = openKeyStore();
        return exceptionPending() ? JniObject() : generateKeyPair(alias);
    };

    PantrelleHost::setKeyStoreLoadFails(fault == Fault::KeyStoreLoad);
    PantrelleHost::setKeyGenerationFails(fault == Fault::KeyGeneration);
    PantrelleHost::setNoActivity(fault == Fault::NoActivity);
    QCOMPARE(jni::currentActivity().isValid(), fault != Fault::NoActivity);
    QVERIFY(!openAndGenerate().isValid());
    QCOMPARE(takeException().className, exceptionClass);

    PantrelleHost::resetFaults();
    QVERIFY(jni::currentActivity().isValid());
    QVERIFY(jni::currentActivity() == jni::currentActivity());
    QVERIFY(!containsAlias(openKeyStore(), alias));
    QVERIFY(openAndGenerate().isValid());
    QVERIFY_NO_JAVA_EXCEPTION();
}

void TestHostKeyStore::memoryStore()
{
    const QString alias = QStringLiteral("memory/alias");
    PantrelleHost::setKeyStoreLocation(QStringLiteral(":memory:"));
    const JniObject memory = openKeyStore();
    QVERIFY(generateKeyPair(alias).isValid());
    QVERIFY_NO_JAVA_EXCEPTION();

    // One store for the whole process, and no file anywhere.
    QVERIFY(containsAlias(openKeyStore(), alias));
    const JniObject entry = getEntry(memory, alias);
    QCOMPARE(rsaDecrypt(privateKeyOf(entry), rsaEncrypt(publicKeyOf(entry), plainText)), plainText);
    QVERIFY_NO_JAVA_EXCEPTION();
    QVERIFY(filesBelow(root->path()).isEmpty());
    QVERIFY(!QFileInfo::exists(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/pantrelle")));

    // The location is read when a key store is loaded.
    PantrelleHost::setKeyStoreLocation(storePath());
    QVERIFY(!containsAlias(openKeyStore(), alias));
    QVERIFY(containsAlias(memory, alias));
    deleteEntry(memory, alias);
    QVERIFY(!containsAlias(memory, alias));
    QVERIFY_NO_JAVA_EXCEPTION();
}

QTEST_GUILESS_MAIN(TestHostKeyStore)
#include "tst_hostkeystore.moc"
