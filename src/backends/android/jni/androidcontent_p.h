// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_ANDROIDCONTENT_P_H
#define PANTRELLE_ANDROIDCONTENT_P_H

#include "backends/android/jni/javalang_p.h"

namespace Pantrelle {
namespace android {
namespace content {

class PANTRELLE_EXPORT Context : public java::lang::Object
{
public:
    Context(const JniObject &object) : Object(object) {}
    Context(jobject object) : Object(object) {}

    Context getApplicationContext() const;
    // The system service of that name ("keyguard"); invalid when the call failed or the context
    // has none.
    java::lang::Object getSystemService(const QString &name) const;
};

} // namespace content
} // namespace android
} // namespace Pantrelle

#endif
