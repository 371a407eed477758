#include "android/serviceentries_p.h"

#include "settings/settingskey_p.h"

namespace Pantrelle {

bool settingsKeyTakenByAnotherKey(const QStringList &keyPairKeys, const QString &key)
{
    const QString settingsKey = normalizedSettingsKey(key);
    for (const QString &other : keyPairKeys) {
        if (other != key && normalizedSettingsKey(other) == settingsKey)
            return true;
    }
    return false;
}

} // namespace Pantrelle
