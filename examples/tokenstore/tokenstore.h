// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef TOKENSTORE_H
#define TOKENSTORE_H

#include <QObject>
#include <QString>

// Keeps an application's sign-in token with Pantrelle. Each call ends with exactly one signal.
class TokenStore : public QObject
{
    Q_OBJECT
public:
    explicit TokenStore(const QString &service, QObject *parent = nullptr);

    void save(const QString &token);
    void load();
    void forget();

Q_SIGNALS:
    void saved();
    void loaded(const QString &token);
    // No token, or one that can no longer be decrypted because the device lost its keys: the
    // user signs in again.
    void signInNeeded();
    void forgotten();
    void failed(int error, const QString &message);

private:
    const QString service;
};

#endif
