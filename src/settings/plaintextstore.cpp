// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "settings/plaintextstore_p.h"

#include "settings/settingsfileguard_p.h"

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
const char entryNotFound[] = QT_TRANSLATE_NOOP("Pantrelle::PlainTextStore", "Entry not found");

QString typeKey(const QString &key)
{
    return key + QLatin1String("/type");
}

QString dataKey(const QString &key)
{
    return key + QLatin1String("/data");
}

} // namespace

PlainTextStore::PlainTextStore(const QString &service, QSettings *settings)
    : ownedSettings(settings ? nullptr : new QSettings(service, QString()))
    , activeSettings(settings ? settings : ownedSettings.get())
{
}

PlainTextStore::~PlainTextStore() = default;

bool PlainTextStore::checkReadable()
{
    QFile file(activeSettings->fileName());
    // A missing file is an empty store; a directory in its place does not open either.
    if (!file.exists() || file.open(QIODevice::ReadOnly))
        return true;
    setError(AccessError, QCoreApplication::translate(translationContext, readAccessError));
    return false;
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

JobPrivate::Mode PlainTextStore::readMode(const QString &key)
{
    return JobPrivate::stringToMode(read(typeKey(key)).toString());
}

void PlainTextStore::write(const QString &key, const QByteArray &data, JobPrivate::Mode mode)
{
    save({{typeKey(key), JobPrivate::modeToString(mode)}, {dataKey(key), data}}, storeAccessError, storeFormatError);
}

void PlainTextStore::remove(const QString &key)
{
    save({{typeKey(key), QVariant()}, {dataKey(key), QVariant()}}, deleteAccessError, deleteFormatError);
}

PlainTextStore::StoredValues PlainTextStore::storedValues(const QString &key) const
{
    return {activeSettings->value(typeKey(key)), activeSettings->value(dataKey(key))};
}

void PlainTextStore::restore(const QString &key, const StoredValues &values)
{
    save({{typeKey(key), values.type}, {dataKey(key), values.data}}, storeAccessError, storeFormatError);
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
                activeSettings->remove(value.first);
            else
                activeSettings->setValue(value.first, value.second);
        }
        // The job finishes only after the change has reached the settings storage, or failed to.
        activeSettings->sync();
        if (activeSettings->status() == QSettings::NoError && !guard.confirmSaved()) {
            setError(AccessError, QCoreApplication::translate(translationContext, accessErrorMessage));
            return;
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
