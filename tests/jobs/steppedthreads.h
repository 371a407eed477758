// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef STEPPEDTHREADS_H
#define STEPPEDTHREADS_H

#include <QtCore/QMap>
#include <QtCore/QThread>

#include <functional>
#include <mutex>

class SteppedThread;

// Runs the actions of several threads in one fixed order: the actions of step n run, each on its
// thread, only after every action of the steps before it has returned. Every hand-over goes
// through the conductor's own mutex, so ThreadSanitizer sees it.
class Conductor
{
public:
    // Runs step's actions: the main thread's (given here) first, then those of the threads, and
    // waits for them with the main thread's event loop running. False when they do not all
    // return within a minute.
    bool go(int step, const std::function<void()> &mainAction = {});

private:
    friend class SteppedThread;

    void expect(int step);
    int currentStep();
    void acknowledge(int step);

    std::mutex mutex;
    int step = -1;
    QMap<int, int> expected;
    QMap<int, int> acknowledged;
};

// A thread that runs its event loop and its share of the conductor's steps.
class SteppedThread : public QThread
{
public:
    explicit SteppedThread(Conductor *conductor);
    ~SteppedThread() override;

    // Before start(). The action runs on this thread.
    void at(int step, std::function<void()> action);
    // After this step's actions the thread's event loop ends and the thread with it.
    void endAfter(int step);

    // QThread::wait(), plus a hand-over that race checkers see: QThread's own goes through Qt's
    // locks, which they do not.
    bool waitForEnd(unsigned long milliseconds);

protected:
    void run() override;

private:
    void runDueActions();

    Conductor *const conductor;
    std::mutex endMutex;
    QMap<int, std::function<void()>> actions;
    int lastStep = -1;
    int endStep = -1;
};

#endif
