// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_TESTS_KEYPAIRGENERATION_H
#define PANTRELLE_TESTS_KEYPAIRGENERATION_H

#include <jniapi.h>
#include <QString>

// Key pairs made the way the library makes them, through a KeyPairGeneratorSpec. Like the calls
// in javacalls.h, each stops at the first Java exception and leaves it pending.

// The Builder's arguments, for telling which setter is called with null or not at all.
enum class SpecArgument { None, Context, Alias, Subject, SerialNumber, StartDate, EndDate };

struct SpecFields
{
    QString alias;
    QString subject = QStringLiteral("CN=Pantrelle, O=Rozivoz Izodivoro");
    QString serialNumber = QStringLiteral("1");
    qint64 startMsecs = 1700000000123;    // with milliseconds, which a certificate cannot keep
    qint64 endMsecs = 4824107200456;      // 99 years later
    // With a size other than 0, the Builder also gets an RSAKeyGenParameterSpec of that size and
    // public exponent (decimal).
    int rsaKeySize = 0;
    QString rsaPublicExponent = QStringLiteral("65537");
    SpecArgument nullArgument = SpecArgument::None;
    SpecArgument missingArgument = SpecArgument::None;
};
// A KeyPairGeneratorSpec built with the setters of its Builder, the context being the activity.
JniObject keyPairSpec(const SpecFields &fields);
// KeyPairGenerator "RSA" of "AndroidKeyStore", initialised with the KeyPairGeneratorSpec; the generated KeyPair.
JniObject generateKeyPair(const JniObject &spec);
JniObject generateKeyPair(const QString &alias);

#endif
