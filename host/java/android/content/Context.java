// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package android.content;

/**
 * The host's stand-in for Android's Context: code written for the platform only ever
 * passes a context on, so the type is all that is needed here.
 */
public abstract class Context {
}
