// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLEHOST_DEVICESTATE_P_H
#define PANTRELLEHOST_DEVICESTATE_P_H

// The device around the key store as the Java side plays it (org.pantrelle.host.DeviceState and
// org.pantrelle.device.ApiLevel), one call each. A Java failure is described into the host's log.

#include <QtCore/qstring.h>

namespace PantrelleHost {
namespace Internal {

void setApiLevel(int level);
void resetApiLevel();
int apiLevel();

void resetDeviceState();
void authenticateUser(bool deviceCredential, bool strongBiometric);
void advanceClock(long long seconds);
void answerNextConfirmation(bool confirms);
QString lastConfirmationTitle();
QString lastConfirmationDescription();
void enrollBiometricsAnew();
void removeSecureLockScreen();
void setDeviceLocked(bool locked);
void setStrongBoxAbsent(bool absent);
void setTrustedEnvironment(bool trusted);
void setKeyStoreBusy(bool busy);
void restoreOnNewDevice();
void setKeyLimitReached(bool reached);
void resetKeyLimit();

} // namespace Internal
} // namespace PantrelleHost

#endif
