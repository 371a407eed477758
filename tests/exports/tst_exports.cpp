// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

#include <algorithm>

// Only the library's interface leaves it: the job classes and their private classes, the
// executor, the settings store, GnomeKeyring and the bridge's operations and constants. The
// bridge's byte-array helpers and the inline adopting constructors stay inside.
class TestExports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void symbol_data();
    void symbol();
    void nothingElse();

private:
    QStringList exported;
};

void TestExports::initTestCase()
{
    QProcess nm;
    nm.start(QStringLiteral(PANTRELLE_NM),
             {QStringLiteral("-DC"), QStringLiteral("--defined-only"), QStringLiteral(PANTRELLE_LIBRARY_FILE)});
    QVERIFY2(nm.waitForFinished(), qPrintable(nm.errorString()));
    QCOMPARE(nm.exitCode(), 0);
    // Lines read "address type name"; the name may contain spaces.
    const QList<QByteArray> lines = nm.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        const int nameStart = line.indexOf(' ', line.indexOf(' ') + 1) + 1;
        if (nameStart > 0)
            exported.append(QString::fromLatin1(line.mid(nameStart)));
    }
    QVERIFY(!exported.isEmpty());
}

void TestExports::symbol_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isExported");

    const char *const exportedNames[] = {
        "Pantrelle::java::lang::Object::handleExceptions()",
        "Pantrelle::java::math::BigInteger::ONE",
        "Pantrelle::java::util::Calendar::YEAR",
        "Pantrelle::javax::crypto::Cipher::DECRYPT_MODE",
        "Pantrelle::javax::crypto::Cipher::ENCRYPT_MODE",
        "Pantrelle::java::math::BigInteger::bitLength() const",
        "Pantrelle::java::util::Calendar::getInstance()",
        "Pantrelle::java::util::Calendar::add(int, int) const",
        "Pantrelle::java::util::Calendar::getTime() const",
        "Pantrelle::java::security::KeyStore::getInstance(QString const&)",
        "Pantrelle::java::security::KeyStore::load(Pantrelle::java::security::KeyStore::LoadStoreParameter const&) const",
        "Pantrelle::java::security::KeyStore::containsAlias(QString const&) const",
        "Pantrelle::java::security::KeyStore::deleteEntry(QString const&) const",
        "Pantrelle::java::security::KeyStore::aliases() const",
        "Pantrelle::java::util::Collections::list(Pantrelle::java::util::Enumeration const&)",
        "Pantrelle::java::util::ArrayList::toArray() const",
        "Pantrelle::ReadPasswordJob::isBinary() const",
        "Pantrelle::ListPasswordsJob::ListPasswordsJob(QString const&, QObject*)",
        "Pantrelle::ListPasswordsJob::keys() const",
        "Pantrelle::ListPasswordsJob::keyPairsWithoutData() const",
        "Pantrelle::ListPasswordsJob::dataWithoutKeyPair() const",
        "Pantrelle::ListPasswordsJob::staticMetaObject",
        "Pantrelle::DeleteAllPasswordsJob::DeleteAllPasswordsJob(QString const&, QObject*)",
        "Pantrelle::DeleteAllPasswordsJob::staticMetaObject",
        "Pantrelle::ListPasswordsJobPrivate::scheduledStart()",
        "Pantrelle::DeleteAllPasswordsJobPrivate::scheduledStart()",
        "Pantrelle::MovePasswordJob::MovePasswordJob(QString const&, QObject*)",
        "Pantrelle::MovePasswordJob::staticMetaObject",
        "Pantrelle::MovePasswordJobPrivate::scheduledStart()",
        "Pantrelle::PlainTextStore::keepsKey(QString const&) const",
        "Pantrelle::PlainTextStore::entryKeys()",
        "Pantrelle::PlainTextStore::removeEntries(" PANTRELLE_STRING_LIST " const&)",
        "Pantrelle::java::security::KeyStore::getEntry(QString const&, "
        "Pantrelle::java::security::KeyStore::ProtectionParameter const&) const",
        "Pantrelle::java::security::KeyStore::PrivateKeyEntry::getCertificate() const",
        "Pantrelle::java::security::KeyStore::PrivateKeyEntry::getPrivateKey() const",
        "Pantrelle::java::security::KeyPairGenerator::getInstance(QString const&, QString const&)",
        "Pantrelle::java::security::KeyPairGenerator::initialize("
        "Pantrelle::java::security::spec::AlgorithmParameterSpec const&) const",
        "Pantrelle::java::security::KeyPairGenerator::generateKeyPair() const",
        "Pantrelle::java::security::SecureRandom::SecureRandom()",
        "Pantrelle::java::security::SecureRandom::nextBytes(int) const",
        "Pantrelle::java::security::interfaces::RSAKey::getModulus() const",
        "Pantrelle::javax::security::cert::Certificate::getPublicKey() const",
        "Pantrelle::javax::security::auth::x500::X500Principal::X500Principal(QString const&)",
        "Pantrelle::android::content::Context::getApplicationContext() const",
        "Pantrelle::android::security::KeyPairGeneratorSpec::Builder::Builder("
        "Pantrelle::android::content::Context const&)",
        "Pantrelle::android::security::KeyPairGeneratorSpec::Builder::setAlias(QString const&) const",
        "Pantrelle::android::security::KeyPairGeneratorSpec::Builder::setSubject("
        "Pantrelle::javax::security::auth::x500::X500Principal const&) const",
        "Pantrelle::android::security::KeyPairGeneratorSpec::Builder::setSerialNumber("
        "Pantrelle::java::math::BigInteger const&) const",
        "Pantrelle::android::security::KeyPairGeneratorSpec::Builder::setStartDate("
        "Pantrelle::java::util::Date const&) const",
        "Pantrelle::android::security::KeyPairGeneratorSpec::Builder::setEndDate("
        "Pantrelle::java::util::Date const&) const",
        "Pantrelle::android::security::KeyPairGeneratorSpec::Builder::build() const",
        "Pantrelle::java::io::InputStream::read() const",
        "Pantrelle::java::io::InputStream::read(bool*) const",
        "Pantrelle::java::io::OutputStream::write(QByteArray const&) const",
        "Pantrelle::java::io::OutputStream::close() const",
        "Pantrelle::java::io::OutputStream::flush() const",
        "Pantrelle::java::io::ByteArrayInputStream::ByteArrayInputStream(QByteArray const&)",
        "Pantrelle::java::io::ByteArrayOutputStream::ByteArrayOutputStream()",
        "Pantrelle::java::io::ByteArrayOutputStream::toByteArray() const",
        "Pantrelle::javax::crypto::Cipher::getInstance(QString const&)",
        "Pantrelle::javax::crypto::Cipher::init(int, Pantrelle::java::security::Key const&) const",
        "Pantrelle::javax::crypto::Cipher::init(int, Pantrelle::java::security::Key const&, "
        "Pantrelle::java::security::spec::AlgorithmParameterSpec const&) const",
        "Pantrelle::javax::crypto::Cipher::updateAAD(QByteArray const&) const",
        "Pantrelle::javax::crypto::Cipher::doFinal(QByteArray const&) const",
        "Pantrelle::javax::crypto::CipherInputStream::CipherInputStream("
        "Pantrelle::java::io::InputStream const&, Pantrelle::javax::crypto::Cipher const&)",
        "Pantrelle::javax::crypto::CipherOutputStream::CipherOutputStream("
        "Pantrelle::java::io::OutputStream const&, Pantrelle::javax::crypto::Cipher const&)",
        "Pantrelle::javax::crypto::spec::SecretKeySpec::SecretKeySpec(QByteArray const&, QString const&)",
        "Pantrelle::javax::crypto::spec::GCMParameterSpec::GCMParameterSpec(int, QByteArray const&)",
        "Pantrelle::WritePasswordJob::setProtections(QFlags<Pantrelle::Protection>)",
        "Pantrelle::WritePasswordJob::setDefaultProtections(QFlags<Pantrelle::Protection>)",
        "Pantrelle::WritePasswordJob::setUserAuthenticationValidity(int)",
        "Pantrelle::WritePasswordJob::securityLevel() const",
        "Pantrelle::WritePasswordJob::achievedProtections() const",
        "Pantrelle::ReadPasswordJob::securityLevel() const",
        "Pantrelle::ReadPasswordJob::achievedProtections() const",
        "Pantrelle::java::lang::Object::lastException()",
        "Pantrelle::java::lang::Class::find(char const*, bool)",
        "Pantrelle::java::lang::Object::handleAbsentMember()",
        "Pantrelle::java::lang::Class::isInstance(Pantrelle::java::lang::Object const&) const",
        "Pantrelle::java::security::KeyFactory::getKeySpec(",
        "Pantrelle::java::security::KeyStore::getProvider() const",
        "Pantrelle::java::security::KeyStore::SecretKeyEntry::getSecretKey() const",
        "Pantrelle::javax::crypto::Cipher::getIV() const",
        "Pantrelle::javax::crypto::KeyGenerator::generateKey() const",
        "Pantrelle::javax::crypto::SecretKeyFactory::getKeySpec(",
        "Pantrelle::android::security::keystore::KeyGenParameterSpec::Builder::Builder(QString const&, int)",
        "Pantrelle::android::security::keystore::KeyGenParameterSpec::Builder::setUserAuthenticationParameters(int, int) const",
        "Pantrelle::android::security::keystore::KeyInfo::getSecurityLevel(bool*) const",
        "Pantrelle::android::security::keystore::KeyProperties::SECURITY_LEVEL_STRONGBOX(bool*)",
        "Pantrelle::AuthenticateUserJob::AuthenticateUserJob(QObject*)",
        "Pantrelle::AuthenticateUserJob::setTitle(QString const&)",
        "Pantrelle::AuthenticateUserJob::setDescription(QString const&)",
        "Pantrelle::AuthenticateUserJob::staticMetaObject",
        "Pantrelle::AuthenticateUserJobPrivate::scheduledStart()",
        "Pantrelle::android::content::Context::getSystemService(QString const&) const",
        "Pantrelle::android::app::KeyguardManager::of(Pantrelle::android::content::Context const&)",
        "Pantrelle::android::app::KeyguardManager::createConfirmDeviceCredentialIntent(",
    };
    for (const char *name : exportedNames)
        QTest::newRow(name) << QString::fromLatin1(name) << true;

    const char *const internalNames[] = {
        "toJavaByteArray",
        "newJavaByteArray",
        "byteArrayCallResult",
        "callWithJavaByteArray",
        "objectCallResult",
        "stringArrayCallResult",
        "staticIntField",
        "toJavaStringArray",
        "keyStoreFailureOf",
        "generateProtectedKey",
        "ProtectedEntry::seal",
        "Pantrelle::java::lang::Object::Object(" PANTRELLE_JNI_OBJECT " const&)",
        "Pantrelle::java::security::Key::Key(_jobject*)",
        "Pantrelle::java::security::KeyStore::KeyStore(" PANTRELLE_JNI_OBJECT " const&)",
    };
    for (const char *name : internalNames)
        QTest::newRow(name) << QString::fromLatin1(name) << false;
}

void TestExports::symbol()
{
    QFETCH(QString, name);
    QFETCH(bool, isExported);
    const bool found = std::any_of(exported.cbegin(), exported.cend(),
                                   [&name](const QString &symbol) { return symbol.contains(name); });
    QCOMPARE(found, isExported);
}

void TestExports::nothingElse()
{
    // Everything of the library's own lives in its namespace (GnomeKeyring aside). Other names in
    // the table are records the compiler emits for Qt's and the standard library's templates and,
    // under the sanitizers, for function types: they are not the library's interface.
    const QRegularExpression own(QStringLiteral("^((vtable|typeinfo|typeinfo name) for )?(Pantrelle::|GnomeKeyring\\b)"));
    // Members, virtual tables and type records of the listed classes, and isAvailable().
    const QRegularExpression listed(QStringLiteral(
        "^((vtable|typeinfo|typeinfo name) for )?"
        "(Pantrelle::(Job|ReadPasswordJob|WritePasswordJob|DeletePasswordJob|JobPrivate|ReadPasswordJobPrivate|"
        "WritePasswordJobPrivate|DeletePasswordJobPrivate|ListPasswordsJob|ListPasswordsJobPrivate|DeleteAllPasswordsJob|"
        "DeleteAllPasswordsJobPrivate|AuthenticateUserJob|AuthenticateUserJobPrivate|MovePasswordJob|MovePasswordJobPrivate|"
        "JobExecutor|PlainTextStore|java|javax|android)\\b|"
        "GnomeKeyring\\b|Pantrelle::isAvailable\\(\\)$)"));
    QStringList unlisted;
    for (const QString &symbol : qAsConst(exported)) {
        if (own.match(symbol).hasMatch() && !listed.match(symbol).hasMatch())
            unlisted.append(symbol);
    }
    QVERIFY2(unlisted.isEmpty(), qPrintable(unlisted.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestExports)
#include "tst_exports.moc"
