// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "keypairgeneration.h"

#include <javacalls.h>

#include <QtAndroid>

using namespace JavaCalls;

QAndroidJniObject keyPairSpec(const SpecFields &fields)
{
    if (exceptionPending())
        return {};
    const auto argument = [&fields](SpecArgument which, const QAndroidJniObject &value) {
        return which == fields.nullArgument ? jobject(nullptr) : value.object();
    };
    const QAndroidJniObject subject("javax/security/auth/x500/X500Principal", "(Ljava/lang/String;)V",
                                    javaString(fields.subject).object());
    const QAndroidJniObject serialNumber("java/math/BigInteger", "(Ljava/lang/String;)V",
                                         javaString(fields.serialNumber).object());
    struct Setter
    {
        SpecArgument which;
        const char *name;
        const char *signature;
        QAndroidJniObject value;
    };
    const Setter setters[] = {
        {SpecArgument::Alias, "setAlias", "(Ljava/lang/String;)Landroid/security/KeyPairGeneratorSpec$Builder;",
         javaString(fields.alias)},
        {SpecArgument::Subject, "setSubject",
         "(Ljavax/security/auth/x500/X500Principal;)Landroid/security/KeyPairGeneratorSpec$Builder;", subject},
        {SpecArgument::SerialNumber, "setSerialNumber",
         "(Ljava/math/BigInteger;)Landroid/security/KeyPairGeneratorSpec$Builder;", serialNumber},
        {SpecArgument::StartDate, "setStartDate", "(Ljava/util/Date;)Landroid/security/KeyPairGeneratorSpec$Builder;",
         javaDate(fields.startMsecs)},
        {SpecArgument::EndDate, "setEndDate", "(Ljava/util/Date;)Landroid/security/KeyPairGeneratorSpec$Builder;",
         javaDate(fields.endMsecs)},
    };
    // Made last: once it throws, no other Java call may run before the exception is taken.
    const QAndroidJniObject builder("android/security/KeyPairGeneratorSpec$Builder", "(Landroid/content/Context;)V",
                                    argument(SpecArgument::Context, QtAndroid::androidActivity()));
    if (exceptionPending())
        return {};
    for (const Setter &setter : setters) {
        if (setter.which == fields.missingArgument)
            continue;
        builder.callObjectMethod(setter.name, setter.signature, argument(setter.which, setter.value));
        if (exceptionPending())
            return {};
    }
    return builder.callObjectMethod("build", "()Landroid/security/KeyPairGeneratorSpec;");
}

QAndroidJniObject generateKeyPair(const QAndroidJniObject &spec)
{
    if (exceptionPending())
        return {};
    const QAndroidJniObject generator = QAndroidJniObject::callStaticObjectMethod(
        "java/security/KeyPairGenerator", "getInstance",
        "(Ljava/lang/String;Ljava/lang/String;)Ljava/security/KeyPairGenerator;",
        javaString(QStringLiteral("RSA")).object(), javaString(QStringLiteral("AndroidKeyStore")).object());
    if (exceptionPending())
        return {};
    checkedCall<void>(generator, "initialize", "(Ljava/security/spec/AlgorithmParameterSpec;)V", spec.object());
    if (exceptionPending())
        return {};
    return generator.callObjectMethod("generateKeyPair", "()Ljava/security/KeyPair;");
}

QAndroidJniObject generateKeyPair(const QString &alias)
{
    SpecFields fields;
    fields.alias = alias;
    const QAndroidJniObject spec = keyPairSpec(fields);
    if (exceptionPending())
        return {};
    return generateKeyPair(spec);
}
