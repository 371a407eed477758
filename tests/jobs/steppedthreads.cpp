// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "steppedthreads.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QTimer>

bool Conductor::go(int nextStep, const std::function<void()> &mainAction)
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        step = nextStep;
    }
    if (mainAction)
        mainAction();
    const QDeadlineTimer deadline(60000);
    for (;;) {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (acknowledged.value(nextStep) == expected.value(nextStep))
                return true;
        }
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
}

void Conductor::expect(int step)
{
    const std::lock_guard<std::mutex> lock(mutex);
    ++expected[step];
}

int Conductor::currentStep()
{
    const std::lock_guard<std::mutex> lock(mutex);
    return step;
}

void Conductor::acknowledge(int step)
{
    const std::lock_guard<std::mutex> lock(mutex);
    ++acknowledged[step];
}

SteppedThread::SteppedThread(Conductor *conductor)
    : conductor(conductor)
{
}

SteppedThread::~SteppedThread()
{
    quit();
    waitForEnd(ULONG_MAX);
}

bool SteppedThread::waitForEnd(unsigned long milliseconds)
{
    if (!wait(milliseconds))
        return false;
    const std::lock_guard<std::mutex> ended(endMutex);
    return true;
}

void SteppedThread::at(int step, std::function<void()> action)
{
    conductor->expect(step);
    actions.insert(step, std::move(action));
}

void SteppedThread::endAfter(int step)
{
    endStep = step;
    if (!actions.contains(step))
        at(step, [] {});
}

void SteppedThread::run()
{
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [this] { runDueActions(); });
    poll.start(1);
    exec();
    // Everything this thread did happens before waitForEnd() returns.
    const std::lock_guard<std::mutex> ending(endMutex);
}

void SteppedThread::runDueActions()
{
    const int step = conductor->currentStep();
    for (auto it = actions.begin(); it != actions.end() && it.key() <= step; it = actions.erase(it)) {
        lastStep = it.key();
        it.value()();
        conductor->acknowledge(it.key());
        if (lastStep == endStep) {
            actions.erase(it);
            exit();
            return;
        }
    }
}
