// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_KEYSTORETHREAD_P_H
#define PANTRELLE_KEYSTORETHREAD_P_H

#include <QtCore/QtGlobal>

#include <functional>
#include <memory>

QT_BEGIN_NAMESPACE
class QObject;
QT_END_NAMESPACE

namespace Pantrelle {

// The library's one thread for key store work. It starts on first need, attaches to the Java VM
// once for its whole life, and runs one piece of work at a time, in the order submitted. It is
// joined when the application object is destroyed or the library is unloaded, whichever comes
// first; work that has not started by then is dropped.
namespace KeyStoreThread {

void submit(std::function<void()> work);

// Lets the work in hand finish, drops the rest and joins the thread. A later submit() starts a
// new thread.
void stop();

// Hands a continuation from another thread (the key store thread, Android's main thread) back to
// the thread of a receiver, unless the receiver has been destroyed by then.
class Reply
{
public:
    explicit Reply(QObject *receiver);

    // On any thread: posts continuation to the receiver's event loop, or drops it when the
    // receiver is gone.
    void post(std::function<void()> continuation);

    // On the receiver's thread, before the receiver is destroyed: no continuation reaches it
    // afterwards, and its posted ones go with it.
    void receiverDestroyed();

private:
    QObject *receiver;
};

} // namespace KeyStoreThread
} // namespace Pantrelle

#endif
