// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "backends/backend_p.h"

#include "backends/android/androidkeystorebackend_p.h"

namespace Pantrelle {

const Backend &currentBackend()
{
    return androidKeyStoreBackend();
}

} // namespace Pantrelle
