// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertSame;
import static org.junit.Assert.assertThrows;
import static org.junit.Assert.assertTrue;

import android.app.ActivityThread;
import android.app.KeyguardManager;
import android.content.Context;
import android.content.Intent;
import org.junit.After;
import org.junit.Before;
import org.junit.Test;
import org.pantrelle.device.ApiLevel;

/** The keyguard that every context hands out: the lock screen it reports and the intent it makes. */
public class KeyguardTest {
    @Before
    public void freshDevice() {
        Faults.reset();
        ApiLevel.set(23);
    }

    @After
    public void resetDevice() {
        Faults.reset();
        ApiLevel.reset();
    }

    private static KeyguardManager keyguard() {
        return (KeyguardManager) HostPlatform.currentContext().getSystemService(Context.KEYGUARD_SERVICE);
    }

    @Test
    public void everyContextHasTheSameKeyguard() {
        assertSame(keyguard(), ActivityThread.currentApplication().getSystemService(Context.KEYGUARD_SERVICE));
        assertNull(HostPlatform.currentContext().getSystemService("no such service"));
    }

    @Test
    public void followsTheLockScreen() {
        Intent intent = keyguard().createConfirmDeviceCredentialIntent("Unlock", null);
        assertEquals(KeyguardManager.ACTION_CONFIRM_DEVICE_CREDENTIAL, intent.getAction());
        assertEquals("Unlock", intent.getCharSequenceExtra(KeyguardManager.EXTRA_TITLE));
        assertNull(intent.getCharSequenceExtra(KeyguardManager.EXTRA_DESCRIPTION));
        assertTrue(keyguard().isDeviceSecure());
        assertTrue(keyguard().isKeyguardSecure());

        Faults.setNoSecureLockScreen(true);
        assertNull(keyguard().createConfirmDeviceCredentialIntent("Unlock", null));
        assertFalse(keyguard().isDeviceSecure());
        assertFalse(keyguard().isKeyguardSecure());
    }

    /** Rows: level, whether createConfirmDeviceCredentialIntent (21) and isDeviceSecure (23) exist. */
    @Test
    public void membersArriveWithTheirLevels() {
        Object[][] rows = {{20, false, false}, {21, true, false}, {23, true, true}};
        for (Object[] row : rows) {
            ApiLevel.set((Integer) row[0]);
            KeyguardManager keyguard = keyguard();
            if ((Boolean) row[1]) {
                keyguard.createConfirmDeviceCredentialIntent(null, null);
            } else {
                assertThrows(NoSuchMethodError.class, () -> keyguard.createConfirmDeviceCredentialIntent(null, null));
            }
            if ((Boolean) row[2]) {
                keyguard.isDeviceSecure();
            } else {
                assertThrows(NoSuchMethodError.class, keyguard::isDeviceSecure);
            }
            assertTrue(keyguard.isKeyguardSecure());
        }
    }
}
