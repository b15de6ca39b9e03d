#include "core/net/netlogmasker.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

bool NetLogMasker::isSecretName(const QString& name)
{
    // Names are read as the server would: percent-decoded.
    const QString decoded = name.contains(u'%') ? QUrl::fromPercentEncoding(name.toUtf8()) : name;
    return decoded.contains(u"password", Qt::CaseInsensitive) || decoded.contains(u"pin", Qt::CaseInsensitive);
}

QString NetLogMasker::maskBody(const QString& body)
{
    QStringList fields = body.split(u'&');
    for (QString& field : fields) {
        const qsizetype eq = field.indexOf(u'=');
        if (eq < 0 || !isSecretName(field.left(eq)))
            continue;
        // An empty value stays visible: it shows that a key was missing.
        if (eq + 1 < field.size())
            field = field.left(eq + 1) + mask();
    }
    return fields.join(u'&');
}

namespace {
// A JSON member name as the reader sees it: "pass\u0077ord" is "password".
QString jsonName(const QString& quoted)
{
    if (!quoted.contains(u'\\'))
        return quoted;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[\"" + quoted.toUtf8() + "\"]"));
    return doc.isArray() ? doc.array().at(0).toString() : quoted;
}

// Replaces the value group of every match whose name group is secret.
QString maskMatches(const QString& in, const QRegularExpression& re, int nameGroup, int valueGroup,
                    const QString& replacement, QString (*decodeName)(const QString&) = nullptr)
{
    QString result;
    qsizetype last = 0;
    auto it = re.globalMatch(in);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString name = decodeName ? decodeName(m.captured(nameGroup)) : m.captured(nameGroup);
        if (m.capturedLength(valueGroup) == 0 || !NetLogMasker::isSecretName(name))
            continue;
        result += QStringView(in).mid(last, m.capturedStart(valueGroup) - last);
        result += replacement;
        last = m.capturedEnd(valueGroup);
    }
    if (last == 0)
        return in;
    result += QStringView(in).mid(last);
    return result;
}

// Where the markup construct starting at i ends (one past it), for the
// constructs whose content is opaque: comments, CDATA, processing
// instructions and declarations. -1 when none starts at i.
qsizetype opaqueEnd(QStringView in, qsizetype i)
{
    const auto skipTo = [&](QStringView opener, QStringView closer) -> qsizetype {
        if (!in.mid(i).startsWith(opener))
            return -1;
        const qsizetype e = in.indexOf(closer, i + opener.size());
        return e < 0 ? in.size() : e + closer.size();
    };
    for (const auto& [opener, closer] : {std::pair{u"<!--", u"-->"}, std::pair{u"<![CDATA[", u"]]>"},
                                         std::pair{u"<?", u"?>"}, std::pair{u"<!", u">"}}) {
        const qsizetype e = skipTo(QStringView(opener), QStringView(closer));
        if (e >= 0)
            return e;
    }
    return -1;
}

bool isXmlNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u':' || c == u'-' || c == u'.';
}

// The content of every element with a secret name that holds no child
// element, whatever form its text takes (CDATA, comments, entities), up to
// its end tag or the end of a cut answer.
QString maskXmlElements(const QString& text)
{
    const QStringView in(text);
    const qsizetype n = in.size();
    QString out;
    qsizetype copied = 0;
    qsizetype i = 0;
    while (i < n) {
        if (in[i] != u'<') {
            ++i;
            continue;
        }
        if (const qsizetype e = opaqueEnd(in, i); e >= 0) {
            i = e;
            continue;
        }
        const bool endTag = i + 1 < n && in[i + 1] == u'/';
        qsizetype j = i + (endTag ? 2 : 1);
        while (j < n && isXmlNameChar(in[j]))
            ++j;
        const QStringView name = in.mid(i + 1, j - i - 1);
        // The end of the tag, past quoted attribute values.
        QChar quote;
        while (j < n && (!quote.isNull() || in[j] != u'>')) {
            if (quote.isNull() && (in[j] == u'"' || in[j] == u'\''))
                quote = in[j];
            else if (in[j] == quote)
                quote = QChar();
            ++j;
        }
        if (j >= n)
            break;
        const bool selfClosing = in[j - 1] == u'/';
        i = j + 1;
        if (endTag || selfClosing || name.isEmpty() || !NetLogMasker::isSecretName(name.toString()))
            continue;
        qsizetype k = i;
        bool leaf = true;
        while (k < n) {
            if (const qsizetype e = opaqueEnd(in, k); e >= 0) {
                k = e;
            } else if (in[k] == u'<') {
                leaf = k + 1 < n && in[k + 1] == u'/';
                break;
            } else {
                ++k;
            }
        }
        if (!leaf || k == i)
            continue;   // a child element's own name decides
        out += in.mid(copied, i - copied);
        out += NetLogMasker::mask();
        copied = k;
        i = k;
    }
    if (copied == 0)
        return text;
    out += in.mid(copied);
    return out;
}
} // namespace

QString NetLogMasker::maskText(const QString& text)
{
    // No secret name anywhere: nothing to hide.
    if (!text.contains(u"password", Qt::CaseInsensitive) && !text.contains(u"pin", Qt::CaseInsensitive)
        && !text.contains(u'%') && !text.contains(u'\\'))
        return text;
    static const QRegularExpression json(
        QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\"(\\s*:\\s*)(\"(?:[^\"\\\\]|\\\\.)*\"|-?[0-9][0-9.eE+-]*)"));
    // name=value pairs of a form body or a query, wherever they stand (also
    // quoted, or as an element's text).
    static const QRegularExpression form(QStringLiteral("(?<![^&?;\\s\"'>])([A-Za-z_%][\\w.%-]*)=([^&\\s<>\"']*)"));
    QString masked = maskXmlElements(text);
    masked = maskMatches(masked, json, 1, 3, u'"' + mask() + u'"', &jsonName);
    return maskMatches(masked, form, 1, 2, mask());
}

Node NetLogMasker::maskTree(const Node& tree)
{
    if (tree.isList()) {
        Node l = Node::list();
        for (const Node& c : tree.items())
            l.append(maskTree(c));
        return l;
    }
    if (!tree.isMap())
        return tree;
    Node m = tree;   // copy on write: only changed maps are copied
    for (const QString& key : tree.keys()) {
        const Node child = tree.value(key);
        if (isSecretName(key) && !child.isMap() && !child.isList()) {
            m.insert(key, Node::text(mask()));
        } else if (child.isMap() || child.isList()) {
            m.insert(key, maskTree(child));
        }
    }
    return m;
}
