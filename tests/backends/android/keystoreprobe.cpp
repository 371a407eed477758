// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "keystoreprobe.h"

#include <jniapi.h>
#include <javacalls.h>

using namespace JavaCalls;

namespace KeyStoreProbe {

namespace {

JniObject entry(const QString &alias)
{
    return getEntry(openKeyStore(), alias);
}

} // namespace

bool contains(const QString &alias)
{
    return unlessExceptionCleared(containsAlias(openKeyStore(), alias), false);
}

bool remove(const QString &alias)
{
    deleteEntry(openKeyStore(), alias);
    return !describeAndClearException();
}

JniObject x509Certificate(const QString &alias)
{
    return unlessExceptionCleared(certificateOf(entry(alias)));
}

QByteArray certificate(const QString &alias)
{
    return unlessExceptionCleared(toByteArray(callObject(certificateOf(entry(alias)), "getEncoded", "()[B")));
}

int modulusBytes(const QString &alias)
{
    const JniObject modulus = callObject(privateKeyOf(entry(alias)), "getModulus", "()Ljava/math/BigInteger;");
    const jint bits = checkedCall<jint>(modulus, "bitLength", "()I");
    return unlessExceptionCleared(modulus.isValid() ? (bits + 7) / 8 : -1, -1);
}

QByteArray decryptBlock(const QString &alias, const QByteArray &block)
{
    return unlessExceptionCleared(rsaDecrypt(privateKeyOf(entry(alias)), block));
}

} // namespace KeyStoreProbe
