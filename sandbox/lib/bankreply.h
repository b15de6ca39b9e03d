#pragma once

#include "sandbox/lib/xmlwriter.h"

#include <QByteArray>
#include <QString>

// The answer to one request: the bytes and their type, a session cookie to
// set or clear, and what the request log line says about it.
struct BankReply
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = QByteArrayLiteral("text/xml; charset=UTF-8");
    QString setSessionId;        // non-empty: send this session cookie
    bool clearSession = false;   // expire the session cookie

    // For the log: never secrets.
    QString customer;
    QString order;
    QString outcome;

    static BankReply envelope(XmlWriter&& w, const QString& code = QStringLiteral("000"))
    {
        BankReply r;
        r.body = w.finish();
        r.outcome = code;
        return r;
    }
    static BankReply ok() { return envelope(XmlWriter::envelope(QStringLiteral("000"))); }
    static BankReply error(const QString& code, const QString& message)
    {
        return envelope(XmlWriter::envelope(code, message), code);
    }
    // The reply, logged as concerning this customer and order.
    static BankReply tagged(BankReply r, const QString& customer, const QString& order = QString())
    {
        r.customer = customer;
        r.order = order;
        return r;
    }
};
