// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backends/android/androidkeystorebackend_p.h"
#include "backends/android/jni/activityresult_p.h"
#include "backends/android/jni/androidapp_p.h"
#include "jobs/authenticateuserjob_p.h"
#include "keystorethread_p.h"

#include <functional>
#include <mutex>

namespace Pantrelle {

namespace {

constexpr int confirmationRequestCode = 1;

// The process's one receiver of confirmations. Android answers on its main thread, and may do so
// after the job is gone; a Qt receiver must not be destroyed while Qt delivers a result to it. So
// the receiver is made on first use and kept for the life of the process, and only the answer
// travels back, to the job's thread. Jobs run one at a time, so one confirmation is awaited at
// once; should a job be destroyed while its confirmation is open and another start a second,
// the first answer goes to the job that waits, and it is what the user did.
class ConfirmationReceiver final : public jni::ActivityResultReceiver
{
public:
    void expect(std::function<void(int resultCode)> answer)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        awaited = std::move(answer);
    }

    void handleActivityResult(int requestCode, int resultCode, const JniObject &) override
    {
        if (requestCode != confirmationRequestCode)
            return;
        std::function<void(int)> answer;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            answer.swap(awaited);
        }
        if (answer)
            answer(resultCode);
    }

private:
    std::mutex mutex;
    std::function<void(int)> awaited;
};

ConfirmationReceiver &confirmationReceiver()
{
    // Never destroyed: at the process's end Qt's own list of receivers may be gone before it.
    static ConfirmationReceiver *const receiver = new ConfirmationReceiver;
    return *receiver;
}

void finishConfirmation(AuthenticateUserJobPrivate *d, int resultCode)
{
    if (resultCode != android::app::activityResultOk) {
        d->emitFinishedWithError(AccessDeniedByUser,
                                 AuthenticateUserJobPrivate::tr("The user did not confirm the device credential"));
        return;
    }
    d->emitFinished();
}

// The intent of the confirmation, or invalid after ending the job with the reason.
JniObject confirmationIntent(AuthenticateUserJobPrivate *d)
{
    const JniObject activity = jni::currentActivity();
    if (!activity.isValid()) {
        d->emitFinishedWithError(OperationFailed, AuthenticateUserJobPrivate::tr(
                "The application has no activity to show the confirmation of the device credential in"));
        return JniObject();
    }
    const android::app::KeyguardManager keyguard = android::app::KeyguardManager::of(activity);
    if (!keyguard.isValid()) {
        d->emitFinishedWithError(OperationFailed, AuthenticateUserJobPrivate::tr("Could not reach the keyguard"));
        return JniObject();
    }
    bool called = false;
    const JniObject intent = keyguard.createConfirmDeviceCredentialIntent(d->title, d->description, &called);
    if (!called) {
        if (java::lang::Object::lastException().isA("java.lang.LinkageError"))
            d->emitFinishedWithError(ProtectionUnavailable, AuthenticateUserJobPrivate::tr(
                    "Confirming the device credential needs Android 5.0 (API 21) or later"));
        else
            d->emitFinishedWithError(OperationFailed, AuthenticateUserJobPrivate::tr(
                    "Could not create the confirmation of the device credential"));
        return JniObject();
    }
    if (!intent.isValid())
        d->emitFinishedWithError(ProtectionUnavailable, AuthenticateUserJobPrivate::tr(
                "The device has no secure lock screen for the user to confirm"));
    return intent;
}

} // namespace

// The system's confirmation of the device credential, started through Qt's activity results
// from the job's thread, as Qt's own callers start activities. BiometricPrompt would need Java
// classes of the application's for its callback, and an Executor; the confirmation's intent
// needs none, works from API 21, and authenticates the user for every key bound to the device
// credential.
void AndroidKeyStoreBackend::authenticateUser(AuthenticateUserJobPrivate *d) const
{
    const JniObject intent = confirmationIntent(d);
    if (!intent.isValid())
        return;
    ConfirmationReceiver &receiver = confirmationReceiver();
    receiver.expect([reply = d->replyToJobThread(), d](int resultCode) {
        reply->post([d, resultCode] { finishConfirmation(d, resultCode); });
    });
    jni::startActivity(intent, confirmationRequestCode, &receiver);
    if (java::lang::Object::handleExceptions())
        return;
    receiver.expect(nullptr);
    d->emitFinishedWithError(OperationFailed, AuthenticateUserJobPrivate::tr(
            "Could not start the confirmation of the device credential"));
}

} // namespace Pantrelle
