// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_TESTS_ENTRYSTATE_H
#define PANTRELLE_TESTS_ENTRYSTATE_H

#include <jobrunner.h>

#include <QList>

// What a read finds for an entry: its value, nothing, or one of the two states that an
// interrupted job may leave (a payload without its key pair, a payload under another key pair).
struct EntryState
{
    enum Kind { Absent, Value, KeyPairMissing, Undecryptable, Unexpected };

    Kind kind = Absent;
    QByteArray value; // the value, or for Unexpected the error that came instead

    static EntryState of(const JobResult &read);
    static EntryState absent() { return {Absent, {}}; }
    static EntryState holding(const QByteArray &value) { return {Value, value}; }

    bool hasPayload() const { return kind == Value || kind == KeyPairMissing || kind == Undecryptable; }
    bool operator==(const EntryState &other) const { return kind == other.kind && value == other.value; }
    QString toString() const;
};

// Every state an entry may be in after a kill while a write of value (or, with deleting, a delete)
// was running on an entry that was in state before.
QList<EntryState> statesAfterInterruptedWrite(const EntryState &before, const QByteArray &value);
QList<EntryState> statesAfterInterruptedDelete(const EntryState &before);

#endif
