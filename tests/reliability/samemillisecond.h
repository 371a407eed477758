// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_TESTS_SAMEMILLISECOND_H
#define PANTRELLE_TESTS_SAMEMILLISECOND_H

#include <QString>

// From now on, each time this process's rename() puts a new file in place of fileName, as
// QSettings' saves do, the new file is padded with empty lines to a fixed size and takes the
// modification time of the one it replaced: every save then looks like a rewrite of the same
// size within the same millisecond as the one before it.
void rewriteInSameMillisecond(const QString &fileName);

#endif
