// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "tokenstore.h"

#include <pantrelle/keychain.h>

namespace {

const QString tokenKey = QStringLiteral("token");

}

TokenStore::TokenStore(const QString &service, QObject *parent)
    : QObject(parent)
    , service(service)
{
}

void TokenStore::save(const QString &token)
{
    auto *job = new Pantrelle::WritePasswordJob(service);
    job->setKey(tokenKey);
    job->setTextData(token);
    connect(job, &Pantrelle::Job::finished, this, [this](Pantrelle::Job *job) {
        if (job->error() != Pantrelle::NoError)
            Q_EMIT failed(job->error(), job->errorString());
        else
            Q_EMIT saved();
    });
    job->start();
}

void TokenStore::load()
{
    auto *job = new Pantrelle::ReadPasswordJob(service);
    job->setKey(tokenKey);
    connect(job, &Pantrelle::Job::finished, this, [this](Pantrelle::Job *job) {
        const auto *read = static_cast<Pantrelle::ReadPasswordJob *>(job);
        if (read->error() == Pantrelle::NoError) {
            Q_EMIT loaded(read->textData());
        } else if (read->error() == Pantrelle::EntryNotFound) {
            Q_EMIT signInNeeded();
        } else if (read->error() == Pantrelle::AccessError
                   && read->errorString() == QLatin1String("Could not retrieve private key from keystore")) {
            // The device wiped its key store (its lock screen was removed): the stored token can
            // never be read again, so it goes, and the user signs in anew. (The message is the
            // library's untranslated one; with a translator installed, compare with its text.)
            auto *removal = new Pantrelle::DeletePasswordJob(service);
            removal->setKey(tokenKey);
            connect(removal, &Pantrelle::Job::finished, this, [this] { Q_EMIT signInNeeded(); });
            removal->start();
        } else {
            Q_EMIT failed(read->error(), read->errorString());
        }
    });
    job->start();
}

void TokenStore::forget()
{
    auto *job = new Pantrelle::DeletePasswordJob(service);
    job->setKey(tokenKey);
    connect(job, &Pantrelle::Job::finished, this, [this](Pantrelle::Job *job) {
        if (job->error() != Pantrelle::NoError)
            Q_EMIT failed(job->error(), job->errorString());
        else
            Q_EMIT forgotten();
    });
    job->start();
}
