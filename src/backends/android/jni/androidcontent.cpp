// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backends/android/jni/androidcontent_p.h"

namespace Pantrelle {
namespace android {
namespace content {

Context Context::getApplicationContext() const
{
    return objectCallResult<Context>(
            jni::callObjectMethod(*this, "getApplicationContext", "()Landroid/content/Context;"));
}

java::lang::Object Context::getSystemService(const QString &name) const
{
    const JniObject javaName = JniObject::fromString(name);
    return objectCallResult<java::lang::Object>(jni::callObjectMethod(*this, "getSystemService",
                                                          "(Ljava/lang/String;)Ljava/lang/Object;",
                                                          javaName.object<jstring>()));
}

} // namespace content
} // namespace android
} // namespace Pantrelle
