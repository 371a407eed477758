// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package android.app;

import android.content.Context;

/**
 * The host's application: ActivityThread keeps the one of the process, which exists with or
 * without an activity, as a device's does for a service.
 */
public class Application extends Context {
    public Application() {
    }

    @Override
    public Context getApplicationContext() {
        return this;
    }

    @Override
    public Object getSystemService(String name) {
        return ActivityThread.systemService(name);
    }
}
