// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "settings/plaintextstore_p.h"

#include "settings/settingskey_p.h"

#include <QtCore/QCoreApplication>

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

QString typeKey(const QString &key)
{
    return key + QLatin1String("/type");
}

const QLatin1String dataSuffix("/data");

QString dataKey(const QString &key)
{
    return key + dataSuffix;
}

} // namespace

PlainTextStore::PlainTextStore(const QString &service, QSettings *settings)
    : ownedSettings(settings ? nullptr : new QSettings(service, QString()))
    , activeSettings(settings ? settings : ownedSettings.get())
{
}

PlainTextStore::~PlainTextStore() = default;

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

JobPrivate::Mode PlainTextStore::readMode(const QString &key)
{
    return JobPrivate::stringToMode(read(typeKey(key)).toString());
}

// Settings that have already failed are left untouched, but their failure is reported:
// staying silent would let a write job report success for a secret that was never stored.
void PlainTextStore::write(const QString &key, const QByteArray &data, JobPrivate::Mode mode)
{
    if (activeSettings->status() == QSettings::NoError) {
        activeSettings->setValue(typeKey(key), JobPrivate::modeToString(mode));
        activeSettings->setValue(dataKey(key), data);
        // The job finishes only after the change has reached the settings storage, or failed to.
        activeSettings->sync();
    }
    reportStatus(storeAccessError, storeFormatError);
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
    // Unreadable settings would look empty, and every entry in them missing.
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

// One sync() for all keys: each one rewrites the whole settings file.
void PlainTextStore::removeEntries(const QStringList &keys)
{
    if (activeSettings->status() == QSettings::NoError) {
        for (const QString &key : keys) {
            activeSettings->remove(typeKey(key));
            activeSettings->remove(dataKey(key));
        }
        activeSettings->sync();
    }
    reportStatus(deleteAccessError, deleteFormatError);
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
