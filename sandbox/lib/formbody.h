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

    bool has(const QString& name) const;
    // The first value of name, "" when absent.
    QString value(const QString& name) const;
    // More than maxFields pairs, or a name or value longer than maxChars.
    bool exceeds(qsizetype maxChars, qsizetype maxFields) const;
    qsizetype size() const { return m_pairs.size(); }

private:
    QList<QPair<QString, QString>> m_pairs;
};
