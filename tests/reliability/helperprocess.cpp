// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "helperprocess.h"

QProcessEnvironment helperEnvironment(const QString &keyStoreDirectory)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PANTRELLE_HOST_KEYSTORE"), keyStoreDirectory);
    return environment;
}

QList<QStringList> takeLines(QByteArray *buffer)
{
    QList<QStringList> lines;
    int end;
    while ((end = buffer->indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(buffer->left(end));
        buffer->remove(0, end + 1);
        lines.append(line.split(QLatin1Char(' ')));
    }
    return lines;
}

QString toHex(const QByteArray &bytes)
{
    // "-" stands for empty, so that an empty value still takes one field.
    return bytes.isEmpty() ? QStringLiteral("-") : QString::fromLatin1(bytes.toHex());
}

QByteArray fromHex(const QString &hex)
{
    return hex == QLatin1String("-") ? QByteArray("") : QByteArray::fromHex(hex.toLatin1());
}

QByteArray paddedValue(const QByteArray &label, int size)
{
    return label + QByteArray(qMax(0, size - label.size()), '.');
}

bool isBinaryVersion(int version)
{
    return version % 2 == 1;
}

QByteArray versionValue(int version)
{
    const QByteArray mode = isBinaryVersion(version) ? "binary " : "text ";
    return paddedValue(mode + QByteArray::number(version), 64);
}

bool namesMode(const QByteArray &value, bool binary)
{
    return value.startsWith(binary ? "binary " : "text ");
}
