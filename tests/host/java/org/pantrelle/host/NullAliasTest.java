// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

package org.pantrelle.host;

import static org.junit.Assert.assertEquals;
import static org.junit.Assert.assertFalse;
import static org.junit.Assert.assertNull;
import static org.junit.Assert.assertThrows;

import java.security.KeyPair;
import java.security.KeyStore;
import java.security.cert.X509Certificate;
import java.util.Collections;
import org.junit.Test;
import org.junit.runner.RunWith;
import org.junit.runners.Parameterized;

/** A null alias names no entry, and both stores say so alike. */
@RunWith(Parameterized.class)
public class NullAliasTest extends KeyStoreFixture {
    @Test
    public void queriesAnswerAsForAnAbsentAlias() throws Exception {
        generate("present");
        KeyStore keyStore = loadedKeyStore();
        assertFalse(keyStore.containsAlias(null));
        assertFalse(keyStore.isKeyEntry(null));
        assertFalse(keyStore.isCertificateEntry(null));
        assertNull(keyStore.getKey(null, null));
        assertNull(keyStore.getCertificate(null));
        assertNull(keyStore.getCertificateChain(null));
        assertNull(keyStore.getCreationDate(null));
        keyStore.deleteEntry(null);
        assertEquals(Collections.singletonList("present"), Collections.list(keyStore.aliases()));
        assertEquals(1, keyStore.size());
        // The KeyStore class itself refuses null before the store is asked.
        assertThrows(NullPointerException.class, () -> keyStore.getEntry(null, null));
        assertThrows(NullPointerException.class, () -> keyStore.entryInstanceOf(null, KeyStore.PrivateKeyEntry.class));
    }

    /** Rows: the operation that would make an entry under null. */
    @Test
    public void creatingOperationsThrow() throws Exception {
        KeyPair pair = outsidePair("RSA");
        X509Certificate[] chain = {selfSigned(pair, "CN=Null")};
        KeyStore keyStore = loadedKeyStore();
        String[] operations = {"setKeyEntry", "setCertificateEntry", "setEntry", "generation"};
        for (String operation : operations) {
            NullPointerException thrown = assertThrows(operation, NullPointerException.class, () -> {
                switch (operation) {
                    case "setKeyEntry" -> keyStore.setKeyEntry(null, pair.getPrivate(), null, chain);
                    case "setCertificateEntry" -> keyStore.setCertificateEntry(null, chain[0]);
                    case "setEntry" -> keyStore.setEntry(null, new KeyStore.PrivateKeyEntry(pair.getPrivate(), chain),
                            null);
                    default -> generate(specBuilder(null).build());
                }
            });
            if (!operation.equals("setEntry")) {
                assertEquals(operation, "alias == null", thrown.getMessage());
            }
            assertEquals(operation, 0, keyStore.size());
        }
    }
}
