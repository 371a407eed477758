// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_ANDROIDAPP_P_H
#define PANTRELLE_ANDROIDAPP_P_H

#include "backends/android/jni/androidcontent_p.h"

namespace Pantrelle {
namespace android {
namespace app {

class PANTRELLE_EXPORT KeyguardManager : public java::lang::Object
{
public:
    KeyguardManager(const JniObject &object) : Object(object) {}

    // The keyguard of the context's system; invalid when the call failed or there is none.
    static KeyguardManager of(const content::Context &context);

    // The intent of the activity that has the user confirm the device credential, showing title
    // and description (the platform's own texts for empty ones). *ok is false when the call
    // threw: lastException() is a LinkageError below API 21, which has no such method. With
    // *ok true the intent is invalid when the device has no secure lock screen.
    JniObject createConfirmDeviceCredentialIntent(const QString &title, const QString &description, bool *ok) const;
};

// The result code of an activity that did what it was started for, Activity.RESULT_OK.
constexpr int activityResultOk = -1;

} // namespace app
} // namespace android
} // namespace Pantrelle

#endif
