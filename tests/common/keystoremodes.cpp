// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "keystoremodes.h"

#include <pantrelle/keychain.h>

#include <QTest>

void addKeyStoreModes()
{
    QTest::addColumn<bool>("keyStoreInBackground");
    QTest::newRow("synchronous") << false;
    QTest::newRow("background") << true;
}

void applyKeyStoreMode()
{
    QFETCH_GLOBAL(bool, keyStoreInBackground);
    Pantrelle::Job::setDefaultKeyStoreInBackground(keyStoreInBackground);
}
