// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "keypairgeneration.h"

#include <jniapi.h>
#include <javacalls.h>


using namespace JavaCalls;

JniObject keyPairSpec(const SpecFields &fields)
{
    if (exceptionPending())
        return {};
    const auto argument = [&fields](SpecArgument which, const JniObject &value) {
        return which == fields.nullArgument ? jobject(nullptr) : value.object();
    };
    const JniObject subject = jni::newObject("javax/security/auth/x500/X500Principal", "(Ljava/lang/String;)V",
                                    javaString(fields.subject).object());
    const JniObject serialNumber = jni::newObject("java/math/BigInteger", "(Ljava/lang/String;)V",
                                         javaString(fields.serialNumber).object());
    struct Setter
    {
        SpecArgument which;
        const char *name;
        const char *signature;
        JniObject value;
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
    const JniObject builder = jni::newObject("android/security/KeyPairGeneratorSpec$Builder", "(Landroid/content/Context;)V",
                                    argument(SpecArgument::Context, jni::currentActivity()));
    if (exceptionPending())
        return {};
    for (const Setter &setter : setters) {
        if (setter.which == fields.missingArgument)
            continue;
        jni::callObjectMethod(builder, setter.name, setter.signature, argument(setter.which, setter.value));
        if (exceptionPending())
            return {};
    }
    if (fields.rsaKeySize != 0) {
        const JniObject publicExponent = jni::newObject("java/math/BigInteger", "(Ljava/lang/String;)V",
                                                        javaString(fields.rsaPublicExponent).object());
        const JniObject parameters = jni::newObject("java/security/spec/RSAKeyGenParameterSpec",
                                                    "(ILjava/math/BigInteger;)V", jint(fields.rsaKeySize),
                                                    publicExponent.object());
        jni::callObjectMethod(builder, "setAlgorithmParameterSpec",
                              "(Ljava/security/spec/AlgorithmParameterSpec;)Landroid/security/KeyPairGeneratorSpec$Builder;",
                              parameters.object());
        if (exceptionPending())
            return {};
    }
    return jni::callObjectMethod(builder, "build", "()Landroid/security/KeyPairGeneratorSpec;");
}

JniObject generateKeyPair(const JniObject &spec)
{
    if (exceptionPending())
        return {};
    const JniObject generator = jni::callStaticObjectMethod(
        "java/security/KeyPairGenerator", "getInstance",
        "(Ljava/lang/String;Ljava/lang/String;)Ljava/security/KeyPairGenerator;",
        javaString(QStringLiteral("RSA")).object(), javaString(QStringLiteral("AndroidKeyStore")).object());
    if (exceptionPending())
        return {};
    checkedCall<void>(generator, "initialize", "(Ljava/security/spec/AlgorithmParameterSpec;)V", spec.object());
    if (exceptionPending())
        return {};
    return jni::callObjectMethod(generator, "generateKeyPair", "()Ljava/security/KeyPair;");
}

JniObject generateKeyPair(const QString &alias)
{
    SpecFields fields;
    fields.alias = alias;
    const JniObject spec = keyPairSpec(fields);
    if (exceptionPending())
        return {};
    return generateKeyPair(spec);
}
