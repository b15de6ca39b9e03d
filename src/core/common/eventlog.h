#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QString>
#include <deque>

// What the phone did, as a tester wants to follow it: a shake recognised, a
// position fixed or not, a request sent and its answer, a sound played, a
// notification shown. The subsystems report here; the simulator's log and
// automation observe it. Reports may come from any thread; the signal
// reaches each observer on its own thread.
class EventLog final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EventLog)
public:
    enum class Kind { Shake, Location, Request, Answer, Sound, Notification, Network, Phone };
    Q_ENUM(Kind)

    struct Entry
    {
        qint64 id = 0;           // 1, 2, ... in the order of reports
        QDateTime time;
        Kind kind = Kind::Phone;
        QString text;            // one line, as the log shows it
        QJsonObject fields;      // the same as values ("interface", "code", "ms", ...)
    };

    // The recent entries kept for a late observer.
    static constexpr int kCapacity = 500;

    static EventLog& shared();
    static void report(Kind kind, const QString& text, const QJsonObject& fields = {});

    // The kept entries, oldest first; only those after id when given.
    QList<Entry> entries(qint64 afterId = 0) const;
    void clear();

    static QString kindName(Kind kind);   // "shake", "location", "request", ...
    static QJsonObject toJson(const Entry& entry);

Q_SIGNALS:
    void reported(const EventLog::Entry& entry);

private:
    EventLog();
    void add(Kind kind, const QString& text, const QJsonObject& fields);

    mutable QMutex m_lock;
    std::deque<Entry> m_entries;
    qint64 m_lastId = 0;
};

Q_DECLARE_METATYPE(EventLog::Entry)
