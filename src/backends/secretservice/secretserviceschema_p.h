// SPDX-FileCopyrightText: 2026 Pantrelle developers
//
// SPDX-License-Identifier: BSD-3-Clause

#ifndef PANTRELLE_SECRETSERVICESCHEMA_P_H
#define PANTRELLE_SECRETSERVICESCHEMA_P_H

#include "secretservicetypes_p.h"

#include <QString>

namespace Pantrelle {

// How an entry looks as a Secret Service item. The attributes "service" and "key" hold the
// entry's names exactly as the application gave them, so that any other client finds the item
// by them; "xdg:schema" marks the items this library made. The data mode goes both into the
// secret's content type and into the attribute "pantrelle:mode": gnome-keyring keeps no
// content type and hands every secret back as "text/plain".
namespace SecretServiceSchema {

QString schemaName();
QString serviceAttribute();
QString keyAttribute();
QString modeAttribute();
QString modeValue(bool isBinary);

// What a new item carries: service, key, the schema and the mode.
SecretServiceAttributes itemAttributes(const QString &service, const QString &key, bool isBinary);
// What finds an entry, whoever wrote it: service and key only.
SecretServiceAttributes entryAttributes(const QString &service, const QString &key);
// What finds every entry of a service.
SecretServiceAttributes serviceAttributes(const QString &service);

// The item's label, as keyring managers show it: "<key> (<service>)".
QString label(const QString &service, const QString &key);

// The content type a secret is stored with, and back: every "text/..." type reads as text
// (other clients write "text/plain"), anything else as bytes.
QString contentType(bool isBinary);
// The mode of an item: its mode attribute when it has one, else its content type.
bool isBinary(const SecretServiceAttributes &attributes, const QString &contentType);

// D-Bus strings are UTF-8 without NUL: a name with U+0000 or with a lone surrogate cannot be
// an attribute without changing it.
bool isRepresentable(const QString &name);

} // namespace SecretServiceSchema

} // namespace Pantrelle

#endif
