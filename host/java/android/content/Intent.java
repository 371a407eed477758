// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package android.content;

import java.util.HashMap;
import java.util.Map;

/**
 * The host's stand-in for Android's Intent: an action and the text extras that the platform's own
 * intents carry, enough for the activity that the host plays to read what it was asked to show.
 */
public class Intent {
    private String action;
    private final Map<String, CharSequence> extras = new HashMap<>();

    public Intent() {
    }

    public Intent(String action) {
        this.action = action;
    }

    public String getAction() {
        return action;
    }

    public Intent setAction(String action) {
        this.action = action;
        return this;
    }

    public Intent putExtra(String name, CharSequence value) {
        extras.put(name, value);
        return this;
    }

    public CharSequence getCharSequenceExtra(String name) {
        return extras.get(name);
    }
}
