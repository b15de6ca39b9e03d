#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

class QJsonArray;

// The phone's text messages in the simulator: what the sandbox bank's
// carrier stand-in sent to the mobile number of this phone's customer. It
// asks only in sandbox mode and only while a one-time password is awaited
// (or when asked); each new message is announced once, with a banner on
// the phone. Main thread.
class SmsInbox final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SmsInbox)
public:
    struct Message
    {
        QString mobile;
        QString text;
        qint64 sentAt = 0;   // ms since 1970
        bool operator==(const Message&) const = default;
    };

    static constexpr int kPollMs = 1500;
    static constexpr int kWatchMs = 30000;

    static SmsInbox& shared();

    // Polls for a while, until a new message comes: a one-time password is
    // on its way.
    void watch();
    bool isWatching() const { return m_poll.isActive(); }
    // Asks once now; done (optional) gets the error, "" on success.
    void refresh(std::function<void(const QString& error)> done = {});

    QList<Message> messages() const { return m_messages; }
    // The newest message, if any.
    std::optional<Message> lastMessage() const;
    QString lastError() const { return m_lastError; }

    // Whether a new message shows a banner on the phone (on by default).
    void setShowsBanner(bool shows) { m_showsBanner = shows; }

    // For tests: forget everything and stop polling.
    void reset();

Q_SIGNALS:
    void messageArrived(const SmsInbox::Message& message);
    void messagesChanged();

private:
    SmsInbox() = default;
    void take(const QJsonArray& list);

    QList<Message> m_messages;
    QTimer m_poll;
    QTimer m_watchEnd;
    QString m_lastError;
    bool m_showsBanner = true;
};

Q_DECLARE_METATYPE(SmsInbox::Message)
