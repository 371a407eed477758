// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "settings/plaintextstore_p.h"

#include <QtCore/QCoreApplication>

namespace Pantrelle {

namespace {

const char translationContext[] = "Pantrelle::PlainTextStore";

const char storeAccessError[] = QT_TRANSLATE_NOOP("Pantrelle::PlainTextStore", "Could not store data in settings: access error");
const char storeFormatError[] = QT_TRANSLATE_NOOP("Pantrelle::PlainTextStore", "Could not store data in settings: format error");
const char deleteAccessError[] = QT_TRANSLATE_NOOP("Pantrelle::PlainTextStore", "Could not delete data from settings: access error");
const char deleteFormatError[] = QT_TRANSLATE_NOOP("Pantrelle::PlainTextStore", "Could not delete data from settings: format error");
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

void PlainTextStore::remove(const QString &key)
{
    if (activeSettings->status() == QSettings::NoError) {
        activeSettings->remove(typeKey(key));
        activeSettings->remove(dataKey(key));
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
