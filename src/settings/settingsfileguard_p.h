// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_SETTINGSFILEGUARD_P_H
#define PANTRELLE_SETTINGSFILEGUARD_P_H

#include <QtCore/QByteArray>
#include <QtCore/QSettings>
#include <QtCore/QString>
#include <QtCore/QVariant>

namespace Pantrelle {

// Keeps one save of a settings object from costing the file what it held. QSettings writes the
// whole file anew into a temporary file and renames that over the old one, and a write cut short
// by a full disk or a file size limit goes unreported: the cut file replaces the whole one. The
// guard refuses a save for which the file system lacks room, and after the save reads the file
// back and puts the old one in place when it is not whole.
class SettingsFileGuard
{
public:
    // Takes a copy of the file as it is now; made before the settings change.
    explicit SettingsFileGuard(QSettings *settings);

    SettingsFileGuard(const SettingsFileGuard &) = delete;
    SettingsFileGuard &operator=(const SettingsFileGuard &) = delete;

    // The most room that setting key to value can take in the file; a removal takes none.
    static qint64 sizeBound(const QString &key, const QVariant &value);

    // Whether the file system takes the file grown by addedBytes beside the old file, which stays
    // until the new one replaces it.
    bool hasRoomFor(qint64 addedBytes) const;

    // After sync(): gives the new file a modification time later, in milliseconds, than the one of
    // the file it replaced. QSettings, in every process and for the application's own objects too,
    // reads a file again only when its size or that time differs from what it saw when it last
    // read it, so a rewrite of the same size within one millisecond would go unseen, and RSA
    // ciphertexts of one key all have one size. Readers cannot make up for it: QSettings tells no
    // one which version it holds, nor lets anyone drop it. While the library's saves of a file
    // follow one another (see EntryLock::SaveTurn), each of its versions thus has a time of its
    // own, later than every one before. Saves that the application makes itself keep Qt's times.
    void markNewVersion();

    // After markNewVersion(): true when the file on the disk is whole. Otherwise the old file is
    // back in place, as far as the file system lets it be, the settings hold what it holds, and the
    // answer is false.
    bool confirmSaved();

private:
    bool putOriginalBack() const;

    QSettings *const settings;
    const QString fileName;
    bool existed = false;
    QByteArray original;
    // The replaced file's modification time in milliseconds.
    bool hasReplacedTime = false;
    qint64 replacedTime = 0;
};

} // namespace Pantrelle

#endif
