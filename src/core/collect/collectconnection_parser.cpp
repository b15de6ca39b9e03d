/*
 * Reads an answer of the collection server and words the log entries of its request.
 * deliverAnswer() sorts the received bytes into HTML page, unparsable text or XML tree, and ends
 * each path with one finishWith() carrying the matching state. Request and answer texts pass
 * through NetLogMasker before they are logged.
 */
#include "core/collect/collectconnection_parser.h"

#include "core/collect/collectnetcontroller.h"
#include "core/net/netlogmasker.h"
#include "core/tree/xmltreebuilder.h"

using namespace Qt::StringLiterals;

CollectConnection_Parser::CollectConnection_Parser(int connectID, const QString& urlType, bool isCustomUrl,
                                                   const QString& bodyString, Connection_Parser_Delegate* callBack,
                                                   CollectNetController* netShare, QObject* parent)
    : Connection_Parser(connectID, urlType, isCustomUrl, bodyString, callBack, netShare, CreationLog::NameOnly, parent)
{
}

// Just these two spellings at the very end count; "</Html>" goes on to the XML parser.
bool CollectConnection_Parser::isHtmlAnswer(const QString& text)
{
    return text.endsWith(u"</html>"_s) || text.endsWith(u"</HTML>"_s);
}

QString CollectConnection_Parser::requestText() const
{
    // Both values go into one arg() call on purpose. With chained calls, a "%2F" in the address
    // would be taken for the placeholder %2 and filled with the body.
    return u"\n请求的url是:%1\n发送的body是:%2"_s.arg(NetLogMasker::maskBody(urlString()),
                                                       NetLogMasker::maskBody(bodyString()));
}

QString CollectConnection_Parser::logText(LogEvent event, const QString& detail) const
{
    switch (event) {
    case LogEvent::CacheAnswer:
        // arg() applies to the literal alone, not to the joined text, so percent signs in the
        // request stay untouched.
        return requestText() + u"\n解析后的数据是:%1\n"_s.arg(detail);
    case LogEvent::TransportFailure:
        return u"\n您的网络好像有问题，请重试！"_s + requestText() + u'\n';
    case LogEvent::TimeLimit:
        return u"\n网络连接超时"_s + requestText() + u'\n';
    case LogEvent::Stopped:
        return u"请求停止\n"_s;
    case LogEvent::AnswerTooLarge:
        return u"\n返回的数据过大！"_s + requestText() + u'\n';
    case LogEvent::Undecodable:
        return u"\n返回的数据无法解码！"_s + requestText() + u'\n';
    }
    return {};
}

void CollectConnection_Parser::deliverAnswer()
{
    stopTimer();
    const QString text = QString::fromUtf8(receiveBuffer());
    if (isLogging())
        log(u"输出数据:%1\n"_s.arg(NetLogMasker::maskText(text)));
    // Checked before parsing, since a well-formed HTML page would also parse as XML and pass for a
    // success.
    if (isHtmlAnswer(text)) {
        if (isLogging())
            log(u"\n接口数据返回Html！"_s + requestText() + u'\n');
        finishWith(Node::text(text), HtmlAnswer);
        return;
    }
    const ParsedTree parsed = XmlTreeBuilder::parse(receiveBuffer());
    if (!parsed.ok()) {
        if (isLogging())
            log(u"\n解析错误！"_s + requestText() + u'\n');
        finishWith(parseFailureData(), ParseFailure);
        return;
    }
    // The guard also saves masking and printing the whole tree when logging is off.
    if (isLogging())
        log(requestText()
            + u"\n解析后的数据是:%1\n"_s.arg(QString::fromUtf8(NetLogMasker::maskTree(parsed.tree).toJsonText(true))));
    // Reached by parsed XML alone, so HTML pages and unparsable answers are not offered to the
    // cache. It comes before finishWith(), which reports the result.
    applyCachingRule(parsed.tree);
    finishWith(parsed.tree, Success);
}
