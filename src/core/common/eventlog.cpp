/*
 * Keeps a bounded, numbered history of events and announces each new one by a signal. report()
 * passes to add() on the shared instance, which stores the entry under the lock and then emits it.
 * An observer that starts late can catch up through entries() with the last id it has seen.
 */
#include "core/common/eventlog.h"

#include <QMetaEnum>

using namespace Qt::StringLiterals;

EventLog::EventLog()
{
    qRegisterMetaType<EventLog::Entry>();
}

EventLog& EventLog::shared()
{
    // Never deleted, so reports made while other static objects are being destroyed still find a
    // live log.
    static EventLog* log = new EventLog();
    return *log;
}

void EventLog::report(Kind kind, const QString& text, const QJsonObject& fields)
{
    shared().add(kind, text, fields);
}

void EventLog::add(Kind kind, const QString& text, const QJsonObject& fields)
{
    Entry entry;
    {
        const QMutexLocker lock(&m_lock);
        // Numbered under the same lock as the append, which keeps the list in id order.
        entry.id = ++m_lastId;
        entry.time = QDateTime::currentDateTime();
        entry.kind = kind;
        entry.text = text;
        entry.fields = fields;
        m_entries.push_back(entry);
        while (m_entries.size() > size_t(kCapacity))
            m_entries.pop_front();
    }
    // Emitted after the lock is released: the mutex is not recursive, and a directly connected
    // slot may call entries() or clear().
    Q_EMIT reported(entry);
}

QList<EventLog::Entry> EventLog::entries(qint64 afterId) const
{
    const QMutexLocker lock(&m_lock);
    QList<Entry> out;
    for (const Entry& e : m_entries) {
        if (e.id > afterId)
            out.append(e);
    }
    return out;
}

void EventLog::clear()
{
    const QMutexLocker lock(&m_lock);
    // The id counter goes on, so an afterId held by an observer stays meaningful.
    m_entries.clear();
}

QString EventLog::kindName(Kind kind)
{
    return QString::fromLatin1(QMetaEnum::fromType<Kind>().valueToKey(int(kind))).toLower();
}

QJsonObject EventLog::toJson(const Entry& entry)
{
    // The entry's own values go in last and replace fields of the same name.
    QJsonObject o = entry.fields;
    o.insert(u"id"_s, double(entry.id));
    o.insert(u"time"_s, entry.time.toString(Qt::ISODateWithMs));
    o.insert(u"kind"_s, kindName(entry.kind));
    o.insert(u"text"_s, entry.text);
    return o;
}
