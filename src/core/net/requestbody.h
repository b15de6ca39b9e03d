#pragma once

#include "core/security/signencrypt.h"

#include <QList>
#include <QPair>
#include <QString>

// Writes a request body: name=value pairs joined by "&", with or without a
// leading "&". Inside values only "%", "&", "=" and "+" are percent-encoded,
// so a value can neither end its field nor add another; everything else,
// Chinese text included, goes out as it is.
class RequestBody final
{
public:
    enum class Lead { None, Ampersand };
    using Pair = QPair<QString, QString>;

    explicit RequestBody(Lead lead = Lead::None) : m_lead(lead) {}

    // Adds a pair; the value is encoded.
    RequestBody& add(const QString& name, const QString& value);
    // Adds text that is already a run of encoded pairs, such as a signed
    // prefix; a leading "&" of the text is dropped when it is not needed.
    RequestBody& append(const QString& encodedPairs);
    QString toString() const { return m_text; }

    static QString encodeValue(const QString& value);
    static QString decodeValue(const QString& value);
    // The pairs of a body, values decoded; a leading "&" is allowed.
    static QList<Pair> parse(const QString& body);
    // Writes the pairs in order.
    static QString fromPairs(const QList<Pair>& pairs, Lead lead);

    // The signed prefix of a request usable without login: the time stamp is
    // taken once (seconds for SysTime and ReceiveShake, the server day for
    // DayStamp) so that the field and its signature carry the same text. Its
    // "signData" is empty when the deployment has no signature key.
    static QString signedPrefix(SignEncrypt::SignTemplate t);

private:
    Lead m_lead;
    QString m_text;
};
