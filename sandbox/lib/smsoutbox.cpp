/*
 * Queues texts per mobile number under one mutex: send drops the oldest beyond 20, while
 * messagesFor only skips those past the keep time, which stay in memory until later sends push
 * them out.
 */
#include "sandbox/lib/smsoutbox.h"

void SmsOutbox::send(const QString& mobile, const QString& text, qint64 nowMs)
{
    std::lock_guard lock(m_mutex);
    auto& q = m_messages[mobile];
    q.push_back({mobile, text, nowMs});
    while (q.size() > kPerMobile)
        q.pop_front();
}

QList<SmsOutbox::Message> SmsOutbox::messagesFor(const QString& mobile, qint64 nowMs) const
{
    std::lock_guard lock(m_mutex);
    QList<Message> out;
    const auto it = m_messages.find(mobile);
    if (it == m_messages.end())
        return out;
    for (const Message& m : it->second)
        if (nowMs - m.sentMs < m_keepMs)
            out.append(m);
    return out;
}
