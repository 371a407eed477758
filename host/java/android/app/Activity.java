// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package android.app;

import android.content.Context;

/** The host's activity; its application is the process's one, kept by ActivityThread. */
public class Activity extends Context {
    public Activity() {
    }

    @Override
    public Context getApplicationContext() {
        return ActivityThread.currentApplication();
    }
}
