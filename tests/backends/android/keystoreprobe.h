// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_TESTS_KEYSTOREPROBE_H
#define PANTRELLE_TESTS_KEYSTOREPROBE_H

#include <jniapi.h>
#include <QByteArray>
#include <QString>

// Looks into the host's "AndroidKeyStore" straight through JNI, independently of the library. A
// Java exception is described and cleared, so that the test goes on to its own checks.
namespace KeyStoreProbe {
bool contains(const QString &alias);
bool remove(const QString &alias);
// The DER encoding of the certificate of alias: equal encodings mean the same key pair.
QByteArray certificate(const QString &alias);
JniObject x509Certificate(const QString &alias);
// The size of the key pair's modulus in bytes; -1 on failure.
int modulusBytes(const QString &alias);
// What "RSA/ECB/PKCS1Padding" with the private key of alias makes of one block; null on failure.
QByteArray decryptBlock(const QString &alias, const QByteArray &block);
}

#endif
