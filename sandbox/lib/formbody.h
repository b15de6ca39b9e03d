#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// A form request body as the client writes it: pairs joined by "&", name and
// value split at the first "=", "%XX" escapes decoded, every other byte taken
// as UTF-8 ("+" stays "+").
class FormBody final
{
public:
    FormBody() = default;
    static FormBody parse(const QByteArray& body);
    // Same rules for a URL query string.
    static FormBody parseQuery(const QByteArray& query) { return parse(query); }

    bool has(const QString& name) const;
    // The first value of name, "" when absent.
    QString value(const QString& name) const;
    int count(const QString& name) const;
    const QList<QPair<QString, QString>>& pairs() const { return m_pairs; }

    // Encodes a value the way the client does ("%", "&", "=" and "+" only).
    static QByteArray encodeValue(const QString& value);
    static QByteArray percentDecode(const QByteArray& text);

private:
    QList<QPair<QString, QString>> m_pairs;
};
