/*
 * Fetches the customer's text messages from the sandbox bank and keeps those it has not seen.
 * watch() starts two timers: one calls refresh() repeatedly, the other ends the polling. refresh()
 * hands a successful answer to take(), which sorts it, drops known messages, stops both timers and
 * then announces the rest. A failed request only changes the last error.
 */
#include "platform/simulator/smsinbox.h"

#include "platform/simulator/phonebanner.h"
#include "platform/simulator/sandboxtools.h"

#include <QDebug>
#include <QJsonArray>
#include <QUrlQuery>

#include <algorithm>

using namespace Qt::StringLiterals;

SmsInbox& SmsInbox::shared()
{
    // Created on first use and never deleted, so callbacks that hold the inbox stay valid until
    // the process ends.
    static SmsInbox* inbox = [] {
        auto* i = new SmsInbox;
        i->m_poll.setInterval(kPollMs);
        connect(&i->m_poll, &QTimer::timeout, i, [i] { i->refresh(); });
        i->m_watchEnd.setSingleShot(true);
        connect(&i->m_watchEnd, &QTimer::timeout, i, [i] { i->m_poll.stop(); });
        return i;
    }();
    return *inbox;
}

void SmsInbox::watch()
{
    if (!SandboxTools::isSandboxMode())
        return;
    // The timer first fires after a full interval, so the first request is made here. A watch
    // lasts 30000 ms at 1500 ms a poll, about 20 further requests; calling watch() again starts
    // that time anew.
    refresh();
    m_poll.start();
    m_watchEnd.start(kWatchMs);
}

void SmsInbox::refresh(std::function<void(const QString& error)> done)
{
    const QString session = SandboxTools::sessionId();
    QUrlQuery query;
    query.addQueryItem(u"session"_s, session);
    const QUrl url = SandboxTools::toolUrl(u"sms"_s, query);
    // Without a session the request is not sent and done runs before refresh() returns. An empty
    // url goes on to getJson(), so that its error is the one reported.
    if (session.isEmpty() && !url.isEmpty()) {
        m_lastError = u"this phone has no session with the bank yet"_s;
        if (done)
            done(m_lastError);
        return;
    }
    SandboxTools::getJson(url, this, [this, done](const std::optional<QJsonObject>& answer, const QString& error) {
        m_lastError = error;
        if (answer)
            take(answer->value(u"messages"_s).toArray());
        if (done)
            done(error);
    });
}

void SmsInbox::take(const QJsonArray& list)
{
    QList<Message> now;
    for (const QJsonValue& v : list) {
        const QJsonObject o = v.toObject();
        // JSON numbers are doubles, which hold millisecond times exactly.
        now.append({o.value(u"mobile"_s).toString(), o.value(u"text"_s).toString(),
                    qint64(o.value(u"sentAt"_s).toDouble())});
    }
    std::stable_sort(now.begin(), now.end(), [](const Message& a, const Message& b) { return a.sentAt < b.sentAt; });
    // The outbox forgets old messages; the inbox keeps what it has seen.
    QList<Message> arrived;
    for (const Message& m : now)
        if (!m_messages.contains(m))
            arrived.append(m);
    if (arrived.isEmpty())
        return;
    // Stored before the signals go out, because slots such as SmsInboxControl::showMessages() read
    // the list back. The timers also stop first, so a slot that calls watch() again is not undone.
    m_messages.append(arrived);
    // The awaited message is here: no need to keep asking.
    m_poll.stop();
    m_watchEnd.stop();
    Q_EMIT messagesChanged();
    for (const Message& m : arrived) {
        // Never the text itself: it carries the one-time password.
        qInfo().noquote() << u"tumopay: a text message arrived for the mobile number ending in %1"_s.arg(m.mobile.right(4));
        Q_EMIT messageArrived(m);
    }
    // One banner for the whole batch: if three messages arrive together, only the last one in
    // sending order is shown, though each gets its own signal.
    if (m_showsBanner)
        PhoneBanner::showBanner(u"smsBanner"_s, u"短信  %1"_s.arg(arrived.last().mobile), arrived.last().text,
                                PhoneBanner::Secrecy::Secret);
}

std::optional<SmsInbox::Message> SmsInbox::lastMessage() const
{
    if (m_messages.isEmpty())
        return std::nullopt;
    return m_messages.last();
}

void SmsInbox::reset()
{
    m_poll.stop();
    m_watchEnd.stop();
    m_messages.clear();
    m_lastError.clear();
    m_showsBanner = true;
}
