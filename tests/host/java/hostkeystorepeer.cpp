// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

// The second process of the key store tests: works on the same store directory as the test.
//   hostkeystorepeer generate DIR ALIAS TEXT   generates (or finds) the pair of ALIAS and prints
//                                              TEXT encrypted with its public key, in base64
//   hostkeystorepeer decrypt DIR ALIAS BASE64  prints the plain text of BASE64 under ALIAS's key
//   hostkeystorepeer lock DIR                  holds the store's lock until standard input closes
#include "keypairgeneration.h"

#include <jniapi.h>
#include <javacalls.h>

#include <pantrellehost/hostplatform.h>

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace JavaCalls;

namespace {

int failed(const char *step)
{
    const JavaException exception = takeException();
    std::fprintf(stderr, "%s failed: %s: %s\n", step, qPrintable(exception.className), qPrintable(exception.message));
    return 1;
}

int generate(const QString &alias, const QByteArray &plainText)
{
    const JniObject keyPair = generateKeyPair(alias);
    if (!keyPair.isValid())
        return failed("generateKeyPair");
    const QByteArray cipherText =
        rsaEncrypt(jni::callObjectMethod(keyPair, "getPublic", "()Ljava/security/PublicKey;"), plainText);
    if (cipherText.isEmpty())
        return failed("encrypt");
    std::printf("%s\n", cipherText.toBase64().constData());
    return 0;
}

int decryptEntry(const QString &alias, const QByteArray &base64)
{
    const JniObject entry = getEntry(openKeyStore(), alias);
    if (!entry.isValid())
        return failed("getEntry");
    const QByteArray plainText = rsaDecrypt(privateKeyOf(entry), QByteArray::fromBase64(base64));
    if (exceptionPending())
        return failed("decrypt");
    std::printf("%s\n", plainText.constData());
    return 0;
}

// The same kind of lock the JVM takes on the lock file (a POSIX record lock over the whole file).
int holdLock(const QString &directory)
{
    const int fd = ::open(QString(directory + QStringLiteral("/.lock")).toLocal8Bit().constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::perror("open lock file");
        return 1;
    }
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_SETLKW, &lock) != 0) {
        std::perror("lock");
        return 1;
    }
    std::printf("locked\n");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    ::close(fd);
    return 0;
}

}

int main(int argc, char *argv[])
{
    const QString command = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (argc == 3 && command == QLatin1String("lock"))
        return holdLock(QString::fromLocal8Bit(argv[2]));
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s generate|decrypt DIR ALIAS TEXT|BASE64, or lock DIR\n", argv[0]);
        return 2;
    }
    PantrelleHost::setKeyStoreLocation(QString::fromLocal8Bit(argv[2]));
    const QString alias = QString::fromLocal8Bit(argv[3]);
    if (command == QLatin1String("generate"))
        return generate(alias, argv[4]);
    if (command == QLatin1String("decrypt"))
        return decryptEntry(alias, argv[4]);
    std::fprintf(stderr, "unknown command %s\n", argv[1]);
    return 2;
}
