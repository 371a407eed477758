// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_PLAINTEXTSTORE_P_H
#define PANTRELLE_PLAINTEXTSTORE_P_H

#include "settings/datamode_p.h"

#include <pantrelle/keychain.h>
#include <pantrelle/pantrelle_export.h>

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QSettings>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <memory>

namespace Pantrelle {

// Keeps an entry's already encrypted payload under key + "/data" and its data mode under
// key + "/type", and remembers the outcome of the last operation that reports one.
class PANTRELLE_EXPORT PlainTextStore
{
public:
    // Without settings of its own the store opens the service's settings and owns them.
    PlainTextStore(const QString &service, QSettings *settings);
    ~PlainTextStore();

    // True when the store, given no settings, would open the service's own settings and the
    // service's name gives them no file inside the configuration directory (see
    // serviceNamesSettingsFile()). Such a service must be refused before anything is stored for
    // it, with serviceRefusal() as the message.
    static bool refusesService(const QString &service, const QSettings *settings);
    static QString serviceRefusal();

    PlainTextStore(const PlainTextStore &) = delete;
    PlainTextStore &operator=(const PlainTextStore &) = delete;

    // QSettings takes a settings file that it cannot open for an empty one, in which every entry
    // would seem missing; false, with an access error reported, when the file is there but unreadable.
    bool checkReadable();

    // The file that holds the settings; empty for settings kept elsewhere.
    QString fileName() const;
    // Reads the settings file again, for what other processes changed since it was read.
    void refresh();
    // True for the service's settings, which the store opened itself; false for an application's.
    bool ownsSettings() const;

    bool contains(const QString &key) const;
    QVariant read(const QString &key);
    QByteArray readData(const QString &key);
    DataMode readMode(const QString &key);

    // False when the settings would keep key's entry where no later reader finds it; such a key
    // is refused before anything is stored.
    bool keepsKey(const QString &key) const;

    void write(const QString &key, const QByteArray &data, DataMode mode);
    void remove(const QString &key);

    // The keys that hold an entry's data, as the settings give them back (folded, relative to the
    // open group), read once; reports settings that could not be read.
    QStringList entryKeys();
    // Removes the entries of keys and saves the settings once.
    void removeEntries(const QStringList &keys);

    // An entry's values as they are stored, null where one is missing, to put back unchanged. A
    // move keeps the entry's secret aside under key + "/stagedType" and key + "/stagedData" while it
    // replaces the entry's key; every write and delete removes them with the entry's own values.
    struct StoredValues
    {
        QVariant type;
        QVariant data;
        QVariant stagedType;
        QVariant stagedData;
    };
    StoredValues storedValues(const QString &key) const;
    // Sets key's four values to values, removing those that are null, in one save; reports as
    // write() does.
    void restore(const QString &key, const StoredValues &values);
    // The same for several entries, with one save of the settings.
    void restoreEntries(const QList<QPair<QString, StoredValues>> &entries);

    void setError(Error error, const QString &errorString);
    Error error() const;
    QString errorString() const;

private:
    // Sets each key to its value, or removes it where the value is null, and saves the settings. A
    // removal keeps the values below the key, which belong to other entries.
    void save(const QList<QPair<QString, QVariant>> &values, const char *accessErrorMessage,
              const char *formatErrorMessage);
    void reportStatus(const char *accessErrorMessage, const char *formatErrorMessage);

    std::unique_ptr<QSettings> ownedSettings;
    QSettings *const activeSettings;
    QString errorMessage;
    Error errorCode = NoError;
};

} // namespace Pantrelle

#endif
