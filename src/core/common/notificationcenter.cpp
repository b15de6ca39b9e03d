#include "core/common/notificationcenter.h"

#include "core/common/eventlog.h"

#include <algorithm>

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(QObject* observer, const QString& name, Handler handler)
{
    const bool known = std::any_of(m_entries.begin(), m_entries.end(),
                                   [observer](const Entry& e) { return e.key == observer; });
    m_entries.push_back(Entry{observer, observer, name, std::move(handler), m_nextId++});
    // Removal on destruction: the QPointer already hides a dead observer, this
    // also keeps the list from growing with them. One connection per observer
    // (Qt refuses UniqueConnection for a lambda).
    if (!known)
        connect(observer, &QObject::destroyed, this, [this, observer] { removeObserver(observer); });
}

void NotificationCenter::removeObserver(QObject* observer, const QString& name)
{
    std::erase_if(m_entries, [&](const Entry& e) { return e.key == observer && e.name == name; });
}

void NotificationCenter::removeObserver(QObject* observer)
{
    std::erase_if(m_entries, [&](const Entry& e) { return e.key == observer; });
}

bool NotificationCenter::isObserving(const QObject* observer, const QString& name) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
        return e.key == observer && e.name == name && e.observer;
    });
}

void NotificationCenter::postNotification(const QString& name, const QVariant& object)
{
    EventLog::report(EventLog::Kind::Notification, QStringLiteral("通知 %1").arg(name), {{QStringLiteral("name"), name}});
    // Handlers may add or remove observers while we deliver: walk a snapshot
    // of ids and look each one up again before calling it.
    std::vector<quint64> ids;
    for (const Entry& e : m_entries)
        if (e.name == name)
            ids.push_back(e.id);
    const Notification n{name, object};
    for (quint64 id : ids) {
        auto it = std::find_if(m_entries.begin(), m_entries.end(), [id](const Entry& e) { return e.id == id; });
        if (it == m_entries.end() || !it->observer)
            continue;
        Handler h = it->handler;   // the entry may vanish during the call
        h(n);
    }
}

void NotificationCenter::reset() { m_entries.clear(); }
