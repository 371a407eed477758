// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "entrystate.h"
#include "helperprocess.h"

EntryState EntryState::of(const JobResult &read)
{
    if (read.finishedCount != 1)
        return {Unexpected, QByteArray::number(read.finishedCount) + " finished signals"};
    switch (read.error) {
    case Pantrelle::NoError:
        return holding(read.data);
    case Pantrelle::EntryNotFound:
        return absent();
    case Pantrelle::AccessError:
        if (read.errorString == QLatin1String("Could not retrieve private key from keystore"))
            return {KeyPairMissing, {}};
        break;
    case Pantrelle::OperationFailed:
        if (read.errorString == QLatin1String("Could not decrypt data"))
            return {Undecryptable, {}};
        break;
    default:
        // The keyring's failures and those of protected entries, which these tables never meet.
        break;
    }
    return {Unexpected, QByteArray::number(read.error) + ' ' + read.errorString.toUtf8()};
}

QString EntryState::toString() const
{
    switch (kind) {
    case Absent:
        return QStringLiteral("absent");
    case Value:
        return QStringLiteral("value %1").arg(toHex(value));
    case KeyPairMissing:
        return QStringLiteral("payload without key pair");
    case Undecryptable:
        return QStringLiteral("payload under another key pair");
    case Unexpected:
        break;
    }
    return QStringLiteral("unexpected: %1").arg(QString::fromUtf8(value));
}

QList<EntryState> statesAfterInterruptedWrite(const EntryState &before, const QByteArray &value)
{
    QList<EntryState> states{before, EntryState::holding(value)};
    // A payload without its key pair (as a delete killed between its steps left it when it removed
    // the key pair first) under a write that generates the new pair and is killed before it stores
    // its payload ends up under the new pair.
    if (before.kind == EntryState::KeyPairMissing)
        states.append(EntryState{EntryState::Undecryptable, {}});
    return states;
}

QList<EntryState> statesAfterInterruptedDelete(const EntryState &before)
{
    // The settings go first and the key pair after them, so a kill leaves the entry or nothing.
    return {before, EntryState::absent()};
}
