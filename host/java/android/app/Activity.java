// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package android.app;

import android.content.Context;

/** The host's activity; its application is the process's one, kept by ActivityThread. */
public class Activity extends Context {
    /** The result code of an activity that did what it was started for. */
    public static final int RESULT_OK = -1;
    /** The result code of an activity that the user left without doing it. */
    public static final int RESULT_CANCELED = 0;

    public Activity() {
    }

    @Override
    public Context getApplicationContext() {
        return ActivityThread.currentApplication();
    }

    @Override
    public Object getSystemService(String name) {
        return ActivityThread.systemService(name);
    }
}
