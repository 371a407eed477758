// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "clientrunner.h"
#include "privatekeyring.h"
#include "sessioncipher_p.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <memory>

using Pantrelle::SecretServiceClient;
using Pantrelle::SecretServiceResult;

namespace {

PrivateKeyring *keyring = nullptr;

const QString service = QStringLiteral("bench");

std::unique_ptr<SecretServiceClient> newClient()
{
    return std::make_unique<SecretServiceClient>(keyring->connection(), Pantrelle::SecretServiceTimeouts());
}

bool succeeded(benchmark::State &state, const ClientOutcome &outcome)
{
    if (outcome.reply.result == SecretServiceResult::Success)
        return true;
    state.SkipWithError(qPrintable(outcome.reply.errorString));
    return false;
}

ClientOutcome store(SecretServiceClient &client, const QString &key, const QByteArray &secret)
{
    return runToEnd([&](SecretServiceClient::Callback done) { client.store(service, key, secret, true, done); });
}

// A store that replaces the secret of an existing entry, in a client whose session is open.
void storeExisting(benchmark::State &state)
{
    auto client = newClient();
    const QByteArray secret(int(state.range(0)), 'x');
    store(*client, QStringLiteral("stored"), secret);
    for (auto _ : state) {
        if (!succeeded(state, store(*client, QStringLiteral("stored"), secret)))
            break;
    }
}

// A store of a new entry, then its removal outside the timing.
void storeNew(benchmark::State &state)
{
    auto client = newClient();
    for (auto _ : state) {
        if (!succeeded(state, store(*client, QStringLiteral("new"), "secret")))
            break;
        state.PauseTiming();
        runToEnd([&](SecretServiceClient::Callback done) { client->remove(service, QStringLiteral("new"), done); });
        state.ResumeTiming();
    }
}

void lookup(benchmark::State &state)
{
    auto client = newClient();
    store(*client, QStringLiteral("read"), QByteArray(int(state.range(0)), 'x'));
    for (auto _ : state) {
        const ClientOutcome outcome
            = runToEnd([&](SecretServiceClient::Callback done) { client->lookup(service, QStringLiteral("read"), done); });
        if (!succeeded(state, outcome))
            break;
    }
}

// What a job pays that makes its own client: the session's key exchange comes with the read.
void lookupWithNewSession(benchmark::State &state)
{
    store(*newClient(), QStringLiteral("read"), "secret");
    for (auto _ : state) {
        auto client = newClient();
        const ClientOutcome outcome
            = runToEnd([&](SecretServiceClient::Callback done) { client->lookup(service, QStringLiteral("read"), done); });
        if (!succeeded(state, outcome))
            break;
    }
}

void remove(benchmark::State &state)
{
    auto client = newClient();
    for (auto _ : state) {
        state.PauseTiming();
        store(*client, QStringLiteral("removed"), "secret");
        state.ResumeTiming();
        const ClientOutcome outcome
            = runToEnd([&](SecretServiceClient::Callback done) { client->remove(service, QStringLiteral("removed"), done); });
        if (!succeeded(state, outcome))
            break;
    }
}

// Listing a service of range(0) entries.
void list(benchmark::State &state)
{
    const QString listed = QStringLiteral("listed %1").arg(state.range(0));
    auto client = newClient();
    for (int i = 0; i < state.range(0); ++i)
        runToEnd([&](SecretServiceClient::Callback done) { client->store(listed, QString::number(i), "v", false, done); });
    for (auto _ : state) {
        const ClientOutcome outcome = runToEnd([&](SecretServiceClient::Callback done) { client->list(listed, done); });
        if (!succeeded(state, outcome))
            break;
    }
}

// The client's own share of opening a session: its Diffie-Hellman key pair.
void sessionKeyPair(benchmark::State &state)
{
    for (auto _ : state) {
        Pantrelle::SessionCipher cipher(Pantrelle::SessionCipher::dhAesAlgorithm());
        benchmark::DoNotOptimize(cipher.isUsable());
    }
}

} // namespace

BENCHMARK(storeExisting)->Arg(32)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(storeNew)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(lookup)->Arg(32)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(lookupWithNewSession)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(remove)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(list)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(sessionKeyPair)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    PrivateKeyring privateKeyring;
    if (!privateKeyring.startBus() || !privateKeyring.startKeyring()) {
        std::fprintf(stderr, "%s\n", qPrintable(privateKeyring.errorString()));
        return 1;
    }
    keyring = &privateKeyring;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
