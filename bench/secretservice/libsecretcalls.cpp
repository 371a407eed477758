// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#include "libsecretcalls.h"

#include <libsecret/secret.h>

namespace LibsecretCalls {

namespace {

// The library's attributes; the schema name is not matched, so that the calls find the items
// whoever made them, as the library's own lookups do.
const SecretSchema *schema()
{
    static const SecretSchema entrySchema = {
        "org.pantrelle.Secret",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"key", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &entrySchema;
}

bool succeeded(GError *error)
{
    if (!error)
        return true;
    g_error_free(error);
    return false;
}

} // namespace

bool store(const std::string &service, const std::string &key, const std::string &secret)
{
    GError *error = nullptr;
    const std::string label = key + " (" + service + ")";
    const gboolean stored = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(),
                                                       nullptr, &error, "service", service.c_str(), "key", key.c_str(),
                                                       nullptr);
    return succeeded(error) && stored;
}

bool lookup(const std::string &service, const std::string &key, std::string *secret)
{
    GError *error = nullptr;
    gchar *password = secret_password_lookup_sync(schema(), nullptr, &error, "service", service.c_str(), "key",
                                                  key.c_str(), nullptr);
    if (!succeeded(error) || !password)
        return false;
    *secret = password;
    secret_password_free(password);
    return true;
}

bool clear(const std::string &service, const std::string &key)
{
    GError *error = nullptr;
    secret_password_clear_sync(schema(), nullptr, &error, "service", service.c_str(), "key", key.c_str(), nullptr);
    return succeeded(error);
}

bool search(const std::string &service, std::vector<std::string> *keys)
{
    GError *error = nullptr;
    GList *items = secret_password_search_sync(schema(), SECRET_SEARCH_ALL, nullptr, &error, "service", service.c_str(),
                                               nullptr);
    if (!succeeded(error))
        return false;
    keys->clear();
    for (GList *item = items; item; item = item->next) {
        GHashTable *attributes = secret_retrievable_get_attributes(SECRET_RETRIEVABLE(item->data));
        if (const auto *key = static_cast<const char *>(g_hash_table_lookup(attributes, "key")))
            keys->emplace_back(key);
        g_hash_table_unref(attributes);
    }
    g_list_free_full(items, g_object_unref);
    return true;
}

} // namespace LibsecretCalls
