// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package android.app;

import android.content.Intent;
import org.pantrelle.device.ApiLevel;
import org.pantrelle.device.LockScreen;

/**
 * The host's keyguard, as a context's getSystemService(Context.KEYGUARD_SERVICE) hands it out: it
 * tells whether the device has a secure lock screen, and makes the intent of the activity that
 * has the user confirm the device credential.
 */
public class KeyguardManager {
    /** The action of the confirmation's intent, as the platform names it. */
    public static final String ACTION_CONFIRM_DEVICE_CREDENTIAL = "android.app.action.CONFIRM_DEVICE_CREDENTIAL";
    /** The extras that carry the confirmation's title and description. */
    public static final String EXTRA_TITLE = "android.app.extra.TITLE";
    public static final String EXTRA_DESCRIPTION = "android.app.extra.DESCRIPTION";

    KeyguardManager() {
    }

    /**
     * The intent of the confirmation with that title and description (either may be null, for
     * the platform's own texts); null when the device has no secure lock screen. API 21 on.
     */
    public Intent createConfirmDeviceCredentialIntent(CharSequence title, CharSequence description) {
        ApiLevel.requireMember(21, "createConfirmDeviceCredentialIntent");
        if (!LockScreen.isSecure()) {
            return null;
        }
        return new Intent(ACTION_CONFIRM_DEVICE_CREDENTIAL).putExtra(EXTRA_TITLE, title)
                .putExtra(EXTRA_DESCRIPTION, description);
    }

    /** Whether a PIN, pattern or password secures the device. API 23 on. */
    public boolean isDeviceSecure() {
        ApiLevel.requireMember(23, "isDeviceSecure");
        return LockScreen.isSecure();
    }

    /** Whether a PIN, pattern or password secures the keyguard. */
    public boolean isKeyguardSecure() {
        return LockScreen.isSecure();
    }
}
