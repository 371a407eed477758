// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLEHOST_ACTIVITYRESULTS_P_H
#define PANTRELLEHOST_ACTIVITYRESULTS_P_H

#include <jni.h>

// What both majors' activity result receivers are made of: the request codes that the host's
// activity is started with, and the delivery of its results from the host's main thread.
namespace PantrelleHost {
namespace Internal {

// The receiving side of a Qt major's activity result receiver.
class ActivityResultListener
{
public:
    // On the host's main thread, as Android's is, with the request code the listener chose.
    virtual void activityResult(int requestCode, int resultCode, jobject data) = 0;

protected:
    ~ActivityResultListener() = default;
};

// The code to start an activity with, so that its result reaches listener with requestCode; the
// same for the same two. Makes sure that results are delivered from Java.
int globalRequestCode(JNIEnv *env, ActivityResultListener *listener, int requestCode);

// From the listener's destructor: no result reaches it afterwards, and one in delivery to it on
// another thread is waited for, as under Qt.
void stopListening(ActivityResultListener *listener);

} // namespace Internal
} // namespace PantrelleHost

#endif
