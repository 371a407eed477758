// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

// The application that a guide's CMake lines build.
int main()
{
    return 0;
}
