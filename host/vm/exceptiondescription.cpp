// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "vm/exceptiondescription_p.h"

#include "vm/javastring_p.h"
#include "vm/jnifunctiontable_p.h"
#include "vm/membercache_p.h"

namespace PantrelleHost {
namespace Internal {

// Below warning, a category's messages are off until a rule turns them on.
Q_LOGGING_CATEGORY(vmLog, "pantrelle.host.vm", QtWarningMsg)

namespace {

const MemberEntry *describer = nullptr;

}

bool prepareExceptionDescriptions(JNIEnv *env)
{
    describer = findMember(env, "org/pantrelle/host/ExceptionDescription", MemberKind::StaticMethod, "of",
                           "(Ljava/lang/Throwable;)Ljava/lang/String;");
    return describer != nullptr;
}

QString takeExceptionDescription(JNIEnv *env)
{
    const jthrowable pending = env->ExceptionOccurred();
    if (!pending)
        return QString();
    // Cleared first: no Java call may be made while an exception is pending.
    env->ExceptionClear();
    const auto text = describer
        ? static_cast<jstring>(env->CallStaticObjectMethod(describer->owner->clazz, describer->method, pending))
        : nullptr;
    env->DeleteLocalRef(pending);
    // What describing raised is thrown away, as the VM's own ExceptionDescribe does.
    if (!describer || env->ExceptionCheck()) {
        env->ExceptionClear();
        return QStringLiteral("Exception in a Java thread, which could not be described");
    }
    const QString description = stringText(env, text);
    // Copying the text can run out of memory; a description leaves no exception pending.
    env->ExceptionClear();
    if (text)
        env->DeleteLocalRef(text);
    return description;
}

namespace {

// ExceptionDescribe of the JNI's function table: clears the pending exception and, while the
// category is on, logs its description, one message for each.
void JNICALL describeExceptionToLog(JNIEnv *env)
{
    // Nobody reads the description: it is not made, and the exception is only cleared.
    if (!vmLog().isDebugEnabled()) {
        env->ExceptionClear();
        return;
    }
    const QString description = takeExceptionDescription(env);
    if (!description.isEmpty())
        qCDebug(vmLog).noquote() << description;
}

}

void interceptExceptionDescriptions(JavaVM *vm)
{
    replaceJniFunctions(vm, [](jniNativeInterface *table) { table->ExceptionDescribe = describeExceptionToLog; },
                        "Java exceptions are described on standard error");
}

}
}
