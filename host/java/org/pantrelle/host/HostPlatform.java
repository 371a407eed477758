// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import android.app.Activity;
import android.app.ActivityThread;
import android.content.Context;
import java.security.Security;

/** Entry points that the host's native side calls into the JVM. */
public final class HostPlatform {
    private static final Activity ACTIVITY = new Activity();

    private HostPlatform() {
    }

    /**
     * Registers the "AndroidKeyStore" provider and the platform's "AndroidOpenSSL". The key
     * store's goes last in the provider list, so that algorithms asked for without a provider
     * (KeyPairGenerator "RSA") stay the platform's own, as on a device; "AndroidOpenSSL" goes
     * first, as on a device, so that its RSA cipher and certificate factory serve such requests.
     */
    public static synchronized void install() {
        if (Security.getProvider(PlatformCryptoProvider.NAME) == null) {
            Security.insertProviderAt(new PlatformCryptoProvider(), 1);
        }
        if (Security.getProvider(AndroidKeyStoreProvider.NAME) == null) {
            Security.addProvider(new AndroidKeyStoreProvider());
        }
    }

    /** The process's one activity, or null while Faults says there is none. */
    public static Activity currentActivity() {
        return Faults.noActivity() ? null : ACTIVITY;
    }

    /**
     * The context that Qt hands out: the activity while there is one, otherwise the application,
     * standing in for the service whose context a device's Qt gives in a process without one.
     */
    public static Context currentContext() {
        final Activity activity = currentActivity();
        return activity != null ? activity : ActivityThread.currentApplication();
    }
}
