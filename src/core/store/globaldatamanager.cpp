/*
 * Keeps one process-wide map of values with two status flags, and reads integer settings out of
 * the configuration tree held in that map. The settings getters go through configValue, which
 * looks the tree up on each call, so a replaced configuration takes effect at once.
 */
#include "core/store/globaldatamanager.h"

#include "core/security/deviceidentifier.h"

#include <limits>

GlobalDataManager& GlobalDataManager::sharedDataManager()
{
    static GlobalDataManager instance;
    return instance;
}

Node GlobalDataManager::treeForKey(const QString& key) const
{
    // The stored type must be exactly Node; a variant of another type yields an empty Node rather
    // than a conversion.
    const QVariant v = m_dataDic.value(key);
    return v.metaType() == QMetaType::fromType<Node>() ? v.value<Node>() : Node();
}

void GlobalDataManager::clearAllLoginData()
{
    // The key list is a separate copy, so removing entries does not disturb the loop.
    const QStringList keys = m_dataDic.keys();
    for (const QString& key : keys) {
        if (key != kGlobalDataManager_SystemTime && key != kGlobalDataManager_QryReceiptRecord
            && key != kGlobalDataManager_AppConfig)
            m_dataDic.remove(key);
    }
}

int GlobalDataManager::integerValue(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == u'-' || text.at(i) == u'+')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    qint64 value = 0;
    for (; i < n && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i) {
        value = value * 10 + (text.at(i).unicode() - u'0');
        // Testing after each digit keeps value small enough that the next multiplication cannot
        // overflow 64 bits. "-2147483648" also leaves here, with the correct minimum.
        if (value > std::numeric_limits<int>::max())
            return negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    }
    return int(negative ? -value : value);
}

int GlobalDataManager::configValue(const QString& path, int fallback)
{
    const Node config = sharedDataManager().treeForKey(kGlobalDataManager_AppConfig);
    if (!config.isMap())
        return fallback;
    const QString text = config.getStringByKey(path).toText();
    // Only missing or empty text gives the fallback; text without a leading number, such as "abc",
    // gives 0.
    return text.isEmpty() ? fallback : integerValue(text);
}

int GlobalDataManager::getClientEveryTime()
{
    return configValue(QStringLiteral("Application/ClientEveryTime"), 5);
}

int GlobalDataManager::getClientTimeOut()
{
    return configValue(QStringLiteral("Application/ClientTimeOut"), 120);
}

void GlobalDataManager::reset()
{
    m_dataDic.clear();
    m_isLoginSuccess = false;
    m_isBindSuccess = false;
}

QString GlobalDataManager::getDeviceId()
{
    return DeviceIdentifier::getDeviceId();
}
