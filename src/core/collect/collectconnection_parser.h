#pragma once

#include "core/net/connection_parser.h"

class CollectNetController;

// One request to the collection server: the exchange's transport, time
// limit, cache and single callback, with answers read the collection's way.
// An answer that ends in "</html>" or "</HTML>" is an HTML page (state 3,
// the text as data); anything else is XML, and XML that does not parse is
// state 4 without data.
class CollectConnection_Parser final : public Connection_Parser
{
    Q_OBJECT
public:
    enum CollectNetState { HtmlAnswer = 3 };

    CollectConnection_Parser(int connectID, const QString& urlType, bool isCustomUrl, const QString& bodyString,
                             Connection_Parser_Delegate* callBack, CollectNetController* netShare,
                             QObject* parent = nullptr);

    // Whether an answer is taken for an HTML page.
    static bool isHtmlAnswer(const QString& text);

protected:
    void deliverAnswer() override;
    QString logText(LogEvent event, const QString& detail) const override;
    // Nothing: the collection is not handed what it cannot read.
    Node parseFailureData() const override { return Node(); }

private:
    // "\n请求的url是:…\n发送的body是:…", the request as the log shows it.
    QString requestText() const;
};
