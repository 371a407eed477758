// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "vm/jnifunctiontable_p.h"

#include <QtCore/qlogging.h>

#include <mutex>

namespace PantrelleHost {
namespace Internal {

JNINativeInterface_ vmJniFunctions;

namespace {

jvmtiEnv *theJvmti = nullptr;

}

jvmtiEnv *jvmtiEnvironment()
{
    return theJvmti;
}

void replaceJniFunctions(JavaVM *vm, void (*replace)(jniNativeInterface *table), const char *otherwise)
{
    static std::mutex tableMutex;
    std::lock_guard<std::mutex> lock(tableMutex);
    if (!theJvmti && (!vm || vm->GetEnv(reinterpret_cast<void **>(&theJvmti), JVMTI_VERSION_1_2) != JNI_OK)) {
        qCritical("Pantrelle host platform: no JVMTI environment; %s", otherwise);
        return;
    }
    static bool vmFunctionsKept = false;
    jniNativeInterface *table = nullptr;
    if (theJvmti->GetJNIFunctionTable(&table) != JVMTI_ERROR_NONE) {
        qCritical("Pantrelle host platform: cannot read the JNI function table; %s", otherwise);
        return;
    }
    if (!vmFunctionsKept) {
        vmJniFunctions = *table;
        vmFunctionsKept = true;
    }
    replace(table);
    if (theJvmti->SetJNIFunctionTable(table) != JVMTI_ERROR_NONE)
        qCritical("Pantrelle host platform: cannot replace the JNI function table; %s", otherwise);
    theJvmti->Deallocate(reinterpret_cast<unsigned char *>(table));
}

}
}
