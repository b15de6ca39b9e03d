#include "core/net/netlogmasker.h"

#include <QRegularExpression>

bool NetLogMasker::isSecretName(const QString& name)
{
    return name.contains(u"password", Qt::CaseInsensitive) || name.contains(u"pin", Qt::CaseInsensitive);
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
// Replaces the value group of every match whose name group is secret.
QString maskMatches(const QString& in, const QRegularExpression& re, const QString& replacement)
{
    constexpr int nameGroup = 1;
    constexpr int valueGroup = 3;
    QString result;
    qsizetype last = 0;
    auto it = re.globalMatch(in);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedLength(valueGroup) == 0 || !NetLogMasker::isSecretName(m.captured(nameGroup)))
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
} // namespace

QString NetLogMasker::maskText(const QString& text)
{
    // No secret name anywhere: nothing to hide.
    if (!isSecretName(text))
        return text;
    static const QRegularExpression xml(QStringLiteral("<([A-Za-z_][\\w.:-]*)(\\s[^>]*)?>([^<]*)</\\1\\s*>"));
    static const QRegularExpression json(
        QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\"(\\s*:\\s*)(\"(?:[^\"\\\\]|\\\\.)*\"|-?[0-9][0-9.eE+-]*)"));
    return maskMatches(maskMatches(text, xml, mask()), json, u'"' + mask() + u'"');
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
