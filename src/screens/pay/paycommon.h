#pragma once

#include <QGeoCoordinate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// What the paying screens share: their tracking group, the notifications
// that end a payment, the payee query and the account text.
namespace PayCommon {

// The content group "付款" in the standard tracking values.
QStringList trackValues();

inline const QString kPayAgain = QStringLiteral("kPayAgain");
inline const QString kGoToRecordView = QStringLiteral("kGoToRecordView");

// The position of a location notification's object, when it holds a valid one.
std::optional<QGeoCoordinate> coordinateOf(const QVariant& object);

// "qryRcvAccountListForPayment": "channelType=8&deviceID=…&longitude=%f&latitude=%f&tranAmt=…",
// the position with six decimals and the amount as typed.
QString payeeQueryBody(const QGeoCoordinate& where, const QString& amount);

// "[alias]" and the number masked, as the account row and its picker show it.
QString accountText(const QString& alias, const QString& accountNum);

} // namespace PayCommon
