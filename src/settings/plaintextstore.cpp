// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "settings/plaintextstore_p.h"

#include "settings/servicesettingsname_p.h"
#include "settings/settingsfileguard_p.h"
#include "settings/settingskey_p.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>

namespace Pantrelle {

namespace {

const char translationContext[] = "Pantrelle::PlainTextStore";

const char storeAccessError[] = QT_TRANSLATE_NOOP("Pantrelle::PlainTextStore", "Could not store data in settings: access error");
const char storeFormatError[] = QT_TRANSLATE_NOOP("Pantrelle::PlainTextStore", "Could not store data in settings: format error");
const char deleteAccessError[] = QT_TRANSLATE_NOOP("Pantrelle::PlainTextStore", "Could not delete data from settings: access error");
const char deleteFormatError[] = QT_TRANSLATE_NOOP("Pantrelle::PlainTextStore", "Could not delete data from settings: format error");
const char readAccessError[] = QT_TRANSLATE_NOOP("Pantrelle::PlainTextStore", "Could not read data from settings: access error");
const char readFormatError[] = QT_TRANSLATE_NOOP("Pantrelle::PlainTextStore", "Could not read data from settings: format error");
const char entryNotFound[] = QT_TRANSLATE_NOOP("Pantrelle::PlainTextStore", "Entry not found");
const char serviceNotSupported[] = QT_TRANSLATE_NOOP(
    "Pantrelle::PlainTextStore", "Service not supported: its name gives no settings file inside the configuration directory");

QString typeKey(const QString &key)
{
    return key + QLatin1String("/type");
}

const QLatin1String dataSuffix("/data");

QString dataKey(const QString &key)
{
    return key + dataSuffix;
}

QString stagedTypeKey(const QString &key)
{
    return key + QLatin1String("/stagedType");
}

QString stagedDataKey(const QString &key)
{
    return key + QLatin1String("/stagedData");
}

// The values that a save sets for key's entry: its own two and the two a move stages.
void appendEntryValues(QList<QPair<QString, QVariant>> *values, const QString &key,
                       const PlainTextStore::StoredValues &entry)
{
    *values << qMakePair(typeKey(key), entry.type) << qMakePair(dataKey(key), entry.data)
            << qMakePair(stagedTypeKey(key), entry.stagedType) << qMakePair(stagedDataKey(key), entry.stagedData);
}

// QSettings removes a key with every key below it, and those may be another entry's values
// ("a/stagedType/data" is the data of the key "a/stagedType"): they are put back.
void removeValueOnly(QSettings *settings, const QString &name)
{
    if (!settings->contains(name))
        return;
    settings->beginGroup(name);
    const QStringList below = settings->allKeys();
    QList<QPair<QString, QVariant>> kept;
    kept.reserve(below.size());
    for (const QString &key : below)
        kept.append(qMakePair(key, settings->value(key)));
    settings->endGroup();
    settings->remove(name);
    if (kept.isEmpty())
        return;
    settings->beginGroup(name);
    for (const auto &value : qAsConst(kept))
        settings->setValue(value.first, value.second);
    settings->endGroup();
}

} // namespace

PlainTextStore::PlainTextStore(const QString &service, QSettings *settings)
    : ownedSettings(settings ? nullptr : new QSettings(service, QString()))
    , activeSettings(settings ? settings : ownedSettings.get())
{
}

PlainTextStore::~PlainTextStore() = default;

bool PlainTextStore::refusesService(const QString &service, const QSettings *settings)
{
    return !settings && !serviceNamesSettingsFile(service);
}

QString PlainTextStore::serviceRefusal()
{
    return QCoreApplication::translate(translationContext, serviceNotSupported);
}

bool PlainTextStore::checkReadable()
{
    QFile file(activeSettings->fileName());
    // A missing file is an empty store; a directory in its place does not open either.
    if (!file.exists() || file.open(QIODevice::ReadOnly))
        return true;
    setError(AccessError, QCoreApplication::translate(translationContext, readAccessError));
    return false;
}

QString PlainTextStore::fileName() const
{
    return activeSettings->fileName();
}

void PlainTextStore::refresh()
{
    activeSettings->sync();
}

bool PlainTextStore::ownsSettings() const
{
    return ownedSettings != nullptr;
}

bool PlainTextStore::contains(const QString &key) const
{
    return activeSettings->contains(dataKey(key));
}

QVariant PlainTextStore::read(const QString &key)
{
    const QVariant value = activeSettings->value(key, QVariant());
    if (value.isNull())
        setError(EntryNotFound, QCoreApplication::translate(translationContext, entryNotFound));
    else
        setError(NoError, QString());
    return value;
}

QByteArray PlainTextStore::readData(const QString &key)
{
    return read(dataKey(key)).toByteArray();
}

DataMode PlainTextStore::readMode(const QString &key)
{
    return stringToDataMode(read(typeKey(key)).toString());
}

void PlainTextStore::write(const QString &key, const QByteArray &data, DataMode mode)
{
    restore(key, {dataModeToString(mode), data, QVariant(), QVariant()});
}

bool PlainTextStore::keepsKey(const QString &key) const
{
    return settingsKeepKey(*activeSettings, dataKey(key));
}

void PlainTextStore::remove(const QString &key)
{
    removeEntries(QStringList{key});
}

QStringList PlainTextStore::entryKeys()
{
    QStringList keys;
    if (!checkReadable())
        return keys;
    // Settings that failed may not hold every entry, and an incomplete list must not pass for the whole.
    if (activeSettings->status() != QSettings::NoError) {
        reportStatus(readAccessError, readFormatError);
        return keys;
    }
    const QStringList settingsKeys = activeSettings->allKeys();
    for (const QString &settingsKey : settingsKeys) {
        // The entry of the empty key keeps its data as "data", since the settings drop the slash.
        if (settingsKey == QLatin1String("data"))
            keys.append(QString());
        else if (settingsKey.endsWith(dataSuffix))
            keys.append(settingsKey.left(settingsKey.size() - dataSuffix.size()));
    }
    setError(NoError, QString());
    return keys;
}

// One save for all keys: each save writes the whole settings file anew.
void PlainTextStore::removeEntries(const QStringList &keys)
{
    QList<QPair<QString, QVariant>> removals;
    removals.reserve(4 * keys.size());
    for (const QString &key : keys)
        appendEntryValues(&removals, key, StoredValues());
    save(removals, deleteAccessError, deleteFormatError);
}

PlainTextStore::StoredValues PlainTextStore::storedValues(const QString &key) const
{
    return {activeSettings->value(typeKey(key)), activeSettings->value(dataKey(key)),
            activeSettings->value(stagedTypeKey(key)), activeSettings->value(stagedDataKey(key))};
}

void PlainTextStore::restore(const QString &key, const StoredValues &values)
{
    restoreEntries({qMakePair(key, values)});
}

void PlainTextStore::restoreEntries(const QList<QPair<QString, StoredValues>> &entries)
{
    QList<QPair<QString, QVariant>> values;
    values.reserve(4 * entries.size());
    for (const auto &entry : entries)
        appendEntryValues(&values, entry.first, entry.second);
    save(values, storeAccessError, storeFormatError);
}

// Settings that have already failed are left untouched, but their failure is reported: staying
// silent would let a job report success for a change that was never stored.
void PlainTextStore::save(const QList<QPair<QString, QVariant>> &values, const char *accessErrorMessage,
                          const char *formatErrorMessage)
{
    // Saving settings that were never read would drop every other entry of the file.
    if (!checkReadable())
        return;
    if (activeSettings->status() == QSettings::NoError) {
        SettingsFileGuard guard(activeSettings);
        qint64 addedBytes = 0;
        for (const auto &value : values)
            addedBytes += SettingsFileGuard::sizeBound(value.first, value.second);
        // Refused before the settings change, so that nothing is left to be saved later.
        if (!guard.hasRoomFor(addedBytes)) {
            setError(AccessError, QCoreApplication::translate(translationContext, accessErrorMessage));
            return;
        }
        for (const auto &value : values) {
            if (value.second.isNull())
                removeValueOnly(activeSettings, value.first);
            else
                activeSettings->setValue(value.first, value.second);
        }
        // The job finishes only after the change has reached the settings storage, or failed to.
        activeSettings->sync();
        if (activeSettings->status() == QSettings::NoError) {
            guard.markNewVersion();
            if (!guard.confirmSaved()) {
                setError(AccessError, QCoreApplication::translate(translationContext, accessErrorMessage));
                return;
            }
        }
    }
    reportStatus(accessErrorMessage, formatErrorMessage);
}

void PlainTextStore::reportStatus(const char *accessErrorMessage, const char *formatErrorMessage)
{
    if (activeSettings->status() == QSettings::AccessError)
        setError(AccessError, QCoreApplication::translate(translationContext, accessErrorMessage));
    else if (activeSettings->status() != QSettings::NoError)
        setError(OperationFailed, QCoreApplication::translate(translationContext, formatErrorMessage));
    else
        setError(NoError, QString());
}

void PlainTextStore::setError(Error error, const QString &errorString)
{
    errorCode = error;
    errorMessage = errorString;
}

Error PlainTextStore::error() const
{
    return errorCode;
}

QString PlainTextStore::errorString() const
{
    return errorMessage;
}

} // namespace Pantrelle
