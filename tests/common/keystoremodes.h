// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_TESTS_KEYSTOREMODES_H
#define PANTRELLE_TESTS_KEYSTOREMODES_H

// Runs every test function of a suite once with the key store work on the job's thread and once
// on the library's key store thread: call addKeyStoreModes() from the suite's initTestCase_data()
// and applyKeyStoreMode() from its init(), before any job is made.
void addKeyStoreModes();
void applyKeyStoreMode();

#endif
