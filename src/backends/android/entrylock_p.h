// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_ENTRYLOCK_P_H
#define PANTRELLE_ENTRYLOCK_P_H

#include <QString>

#include <sys/types.h>

namespace Pantrelle {

// Keeps the jobs of other processes off one entry while this one changes or reads it: an entry
// lives in two stores, its key pair in the key store and its payload in the settings, and a
// write or delete must change both before anyone else looks at either. The lock is a POSIX record
// lock on one byte, picked by the alias, of a file beside the entry's settings file; the system
// releases it when the process dies. Locks of one process do not exclude each other, which the
// job queue makes unnecessary: a process runs one job at a time, whichever thread does its key
// store work. As closing any of the process's descriptors of the lock file ends all its locks on
// it, a job releases its lock before it emits finished(), inside which the next job may start and
// take its own. Where the lock file cannot be made (settings that are not in a file, a directory
// that refuses it) the job runs unlocked, as it always did.
//
// A job over all of a service's entries (a listing, a clear) locks the whole file instead, every
// entry's byte at once: it then waits for the entry jobs of other processes on these settings to
// end, and they wait for it, whichever entries they touch.
//
// A job that saves the settings also takes the save turn, a byte beyond every alias's, for the
// save alone: jobs on distinct entries run at once, but their saves of the shared file follow one
// another, which the file's modification times rely on (see SettingsFileGuard::markNewVersion()).
// A whole-file exclusive lock holds the turn throughout. The turn is taken through the entry
// lock's own descriptor, as closing another one of the file would end the entry lock.
class EntryLock
{
public:
    enum Mode { Shared, Exclusive };

    // The save turn of the lock's settings file, held while it lives.
    class SaveTurn
    {
    public:
        explicit SaveTurn(EntryLock &lock);
        ~SaveTurn();

        SaveTurn(const SaveTurn &) = delete;
        SaveTurn &operator=(const SaveTurn &) = delete;

    private:
        EntryLock &lock;
    };

    // The entry of alias.
    EntryLock(const QString &settingsFile, const QString &alias, Mode mode);
    // Every entry of the settings file.
    EntryLock(const QString &settingsFile, Mode mode);
    ~EntryLock();

    void release();

    EntryLock(const EntryLock &) = delete;
    EntryLock &operator=(const EntryLock &) = delete;

private:
    // Locks length bytes from start; a length of 0 reaches to the end of every possible file.
    void lock(const QString &settingsFile, off_t start, off_t length, Mode mode);
    void setSaveTurn(bool held);

    int descriptor = -1;
    // An exclusive lock of the whole file holds the save turn already.
    bool holdsSaveTurn = false;
};

} // namespace Pantrelle

#endif
