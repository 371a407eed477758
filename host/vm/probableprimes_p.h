// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLEHOST_PROBABLEPRIMES_P_H
#define PANTRELLEHOST_PROBABLEPRIMES_P_H

#include <jni.h>

namespace PantrelleHost {
namespace Internal {

// The primes of the host's RSA key pairs, found with libcrypto. The JDK's BigInteger search runs
// interpreted until the JIT has compiled it, most of a short-lived process's key pair; here it is
// native from the first pair on.

// Called once the host's classes are installed: gives RsaKeyPairs its native prime search and
// tells it so; a failure is reported as a failed lookup, and the pairs stay the JDK's.
void registerProbablePrimes(JNIEnv *env);

}
}

#endif
