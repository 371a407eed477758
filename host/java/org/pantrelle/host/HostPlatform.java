// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import android.app.Activity;
import android.app.ActivityThread;
import android.app.KeyguardManager;
import android.content.Context;
import android.content.Intent;
import java.security.Security;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;

/** Entry points that the host's native side calls into the JVM. */
public final class HostPlatform {
    private static final Activity ACTIVITY = new Activity();
    // Android's main thread, where the activities started run and report their results.
    private static final ExecutorService MAIN_THREAD = Executors.newSingleThreadExecutor(task -> {
        Thread thread = new Thread(task, "main");
        thread.setDaemon(true);
        return thread;
    });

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

    /**
     * Starts the activity of the intent for a result, as the activity's startActivityForResult
     * does, and returns at once: the result comes later, from the main thread, through
     * deliverActivityResult(), which the native side registers. The host plays one activity, the
     * confirmation of the device credential, which answers as DeviceState was told; any other
     * intent comes back canceled.
     */
    public static void startActivityForResult(Intent intent, int requestCode) {
        final String action = intent.getAction();
        final CharSequence title = intent.getCharSequenceExtra(KeyguardManager.EXTRA_TITLE);
        final CharSequence description = intent.getCharSequenceExtra(KeyguardManager.EXTRA_DESCRIPTION);
        MAIN_THREAD.execute(() -> {
            final boolean confirmed = KeyguardManager.ACTION_CONFIRM_DEVICE_CREDENTIAL.equals(action)
                    && DeviceState.confirmDeviceCredential(title, description);
            deliverActivityResult(requestCode, confirmed ? Activity.RESULT_OK : Activity.RESULT_CANCELED, null);
        });
    }

    private static native void deliverActivityResult(int requestCode, int resultCode, Intent data);
}
