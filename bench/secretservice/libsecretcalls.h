// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_BENCH_LIBSECRETCALLS_H
#define PANTRELLE_BENCH_LIBSECRETCALLS_H

#include <string>
#include <vector>

// What an application would call instead of the library: libsecret's synchronous password
// calls, with the same attributes as the library's items. Kept apart from every Qt header,
// since GLib's headers use the names that Qt's keywords take. Each returns whether it succeeded.
namespace LibsecretCalls {

bool store(const std::string &service, const std::string &key, const std::string &secret);
bool lookup(const std::string &service, const std::string &key, std::string *secret);
bool clear(const std::string &service, const std::string &key);
// The keys of the service's items.
bool search(const std::string &service, std::vector<std::string> *keys);

} // namespace LibsecretCalls

#endif
