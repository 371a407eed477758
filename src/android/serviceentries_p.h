#ifndef PANTRELLE_SERVICEENTRIES_P_H
#define PANTRELLE_SERVICEENTRIES_P_H

#include <QString>
#include <QStringList>

namespace Pantrelle {

// True when another key of the service than key has a key pair and its entry under the same
// settings key: the settings fold slashes that the key alias keeps.
bool settingsKeyTakenByAnotherKey(const QStringList &keyPairKeys, const QString &key);

} // namespace Pantrelle

#endif
