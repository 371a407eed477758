// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_TESTS_HELPERPROCESS_H
#define PANTRELLE_TESTS_HELPERPROCESS_H

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The environment of a helper process that uses the key store in keyStoreDirectory.
QProcessEnvironment helperEnvironment(const QString &keyStoreDirectory);

// The lines a helper wrote so far, split into their space-separated fields; a line cut off by a
// kill is left in the buffer.
QList<QStringList> takeLines(QByteArray *buffer);

// Helper output carries keys and values as hex so that spaces and newlines in them survive.
QString toHex(const QByteArray &bytes);
QByteArray fromHex(const QString &hex);

// A value of size bytes that starts with label: large values keep a job busy long enough for
// other processes to meet it, and only the label needs to travel between the processes.
QByteArray paddedValue(const QByteArray &label, int size);

// Version version of an entry whose versions alternate between text and binary data: the value
// names the mode it is written with, and all have one size, so their ciphertexts have one too.
bool isBinaryVersion(int version);
QByteArray versionValue(int version);
// Whether value, read back with the mode binary, names that mode.
bool namesMode(const QByteArray &value, bool binary);

#endif
