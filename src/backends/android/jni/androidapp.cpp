// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backends/android/jni/androidapp_p.h"

namespace Pantrelle {
namespace android {
namespace app {

namespace {

// A Java string of text, or null for empty text, which the platform reads as "its own".
JniObject optionalJavaString(const QString &text)
{
    return text.isEmpty() ? JniObject() : JniObject::fromString(text);
}

} // namespace

KeyguardManager KeyguardManager::of(const content::Context &context)
{
    return KeyguardManager(context.getSystemService(QStringLiteral("keyguard")));
}

JniObject KeyguardManager::createConfirmDeviceCredentialIntent(const QString &title, const QString &description,
                                                               bool *ok) const
{
    const JniObject javaTitle = optionalJavaString(title);
    const JniObject javaDescription = optionalJavaString(description);
    const JniObject intent = jni::callObjectMethod(
            *this, "createConfirmDeviceCredentialIntent",
            "(Ljava/lang/CharSequence;Ljava/lang/CharSequence;)Landroid/content/Intent;",
            javaTitle.object<jstring>(), javaDescription.object<jstring>());
    *ok = java::lang::Object::handleAbsentMember();
    return *ok ? intent : JniObject();
}

} // namespace app
} // namespace android
} // namespace Pantrelle
