// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "keystorethread_p.h"

#include "backends/android/jni/javacall_p.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace Pantrelle {
namespace KeyStoreThread {

namespace {

class Worker
{
public:
    // Joined at the latest when the library is unloaded.
    ~Worker() { stop(); }

    void submit(std::function<void()> work)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!thread.joinable()) {
            stopping = false;
            thread = std::thread([this] { run(); });
            // Joined before the application object is gone, while the jobs' threads still exist.
            if (QCoreApplication::instance())
                qAddPostRoutine(KeyStoreThread::stop);
        }
        queue.push_back(std::move(work));
        workAdded.notify_one();
    }

    void stop()
    {
        std::thread ending;
        std::deque<std::function<void()>> dropped;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
            dropped.swap(queue);
            ending.swap(thread);
            workAdded.notify_one();
        }
        if (ending.joinable())
            ending.join();
    }

private:
    void run()
    {
        // Attached once, for the thread's whole life; the platform detaches it when it ends.
        JniEnvironment environment;
        Q_UNUSED(environment)
        for (;;) {
            std::function<void()> work;
            {
                std::unique_lock<std::mutex> lock(mutex);
                workAdded.wait(lock, [this] { return stopping || !queue.empty(); });
                if (stopping)
                    return;
                work = std::move(queue.front());
                queue.pop_front();
            }
            work();
        }
    }

    std::mutex mutex;
    std::condition_variable workAdded;
    std::deque<std::function<void()>> queue;
    std::thread thread;
    bool stopping = false;
};

Worker &worker()
{
    static Worker theWorker;
    return theWorker;
}

// Guards every Reply's receiver. Qt's event queue makes the hand-over to the receiver's thread, but
// through locks that race checkers do not see; a continuation therefore takes this lock, which
// its poster held while making it, before it reads anything it carries.
std::mutex &handOverMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

void submit(std::function<void()> work)
{
    worker().submit(std::move(work));
}

void stop()
{
    worker().stop();
}

Reply::Reply(QObject *receiver)
    : receiver(receiver)
{
}

void Reply::post(std::function<void()> continuation)
{
    const std::lock_guard<std::mutex> lock(handOverMutex());
    // Posting under the lock keeps the receiver alive until the event is in its queue, where its
    // destruction discards it.
    if (!receiver)
        return;
    QMetaObject::invokeMethod(receiver, [continuation = std::move(continuation)] {
        { const std::lock_guard<std::mutex> handedOver(handOverMutex()); }
        continuation();
    }, Qt::QueuedConnection);
}

void Reply::receiverDestroyed()
{
    const std::lock_guard<std::mutex> lock(handOverMutex());
    receiver = nullptr;
}

} // namespace KeyStoreThread
} // namespace Pantrelle
