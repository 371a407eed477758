// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package android.app;

import android.content.Context;
import org.pantrelle.host.HostPlatform;

/** The host's activity; org.pantrelle.host.HostPlatform keeps the one of the process. */
public class Activity extends Context {
    public Activity() {
    }

    @Override
    public Context getApplicationContext() {
        return HostPlatform.application();
    }
}
