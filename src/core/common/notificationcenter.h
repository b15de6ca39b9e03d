#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

// A posted notification: its name and an optional object.
struct Notification
{
    QString name;
    QVariant object;
};

// The process-wide notification centre. Observers are QObjects: an observer
// that is destroyed is removed before it could be called.
class NotificationCenter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NotificationCenter)
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // Registers handler for notifications named name posted by anyone.
    void addObserver(QObject* observer, const QString& name, Handler handler);
    void removeObserver(QObject* observer, const QString& name);
    void removeObserver(QObject* observer);   // every name
    bool isObserving(const QObject* observer, const QString& name) const;

    // Delivers synchronously, in registration order, to every observer alive.
    void postNotification(const QString& name, const QVariant& object = {});

    // For tests: forget every observer.
    void reset();

private:
    NotificationCenter() = default;
    struct Entry
    {
        QPointer<QObject> observer;
        const QObject* key;
        QString name;
        Handler handler;
        quint64 id;
    };
    std::vector<Entry> m_entries;
    quint64 m_nextId = 0;
};
