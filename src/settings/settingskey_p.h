// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_SETTINGSKEY_P_H
#define PANTRELLE_SETTINGSKEY_P_H

#include <QtCore/QString>

QT_BEGIN_NAMESPACE
class QSettings;
QT_END_NAMESPACE

namespace Pantrelle {

// The key under which QSettings keeps a value set under key: it drops leading and trailing
// slashes and folds every run of slashes into one, so "/a//b/" and "a/b" name one value.
QString normalizedSettingsKey(const QString &key);

// False when settings would write a value set under key where no later reader finds it. An INI
// file (the native format on Android and Linux) writes a first group spelled "general" in any
// case as "[%General]" and reads it back as "General", so only that spelling returns. The first
// group is that of the whole key, under whatever group settings has open.
bool settingsKeepKey(const QSettings &settings, const QString &key);

} // namespace Pantrelle

#endif
