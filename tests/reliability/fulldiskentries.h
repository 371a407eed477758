// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_TESTS_FULLDISKENTRIES_H
#define PANTRELLE_TESTS_FULLDISKENTRIES_H

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

// What the full-disk test and its helper store: one service, and values that their keys tell apart.
inline constexpr char fullDiskService[] = "org.pantrelle.fulldisk";

inline QByteArray fullDiskValue(const QString &key, int size)
{
    QByteArray value;
    QByteArray block = key.toUtf8();
    while (value.size() < size) {
        block = QCryptographicHash::hash(block, QCryptographicHash::Sha256);
        value += block;
    }
    return value.left(size);
}

#endif
