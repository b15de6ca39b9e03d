#pragma once

#include <QList>
#include <QString>
#include <deque>
#include <mutex>
#include <unordered_map>

// The sandbox's stand-in for the carrier: the text messages "sent" to each
// mobile number, newest last, kept in memory only and for a short while.
class SmsOutbox final
{
public:
    struct Message
    {
        QString mobile;
        QString text;
        qint64 sentMs = 0;
    };

    explicit SmsOutbox(qint64 keepMs = 3600 * 1000) : m_keepMs(keepMs) {}

    void send(const QString& mobile, const QString& text, qint64 nowMs);
    QList<Message> messagesFor(const QString& mobile, qint64 nowMs) const;

private:
    static constexpr std::size_t kPerMobile = 20;
    const qint64 m_keepMs;
    mutable std::mutex m_mutex;
    std::unordered_map<QString, std::deque<Message>> m_messages;
};
