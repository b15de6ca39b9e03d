/*
 * Supplies the payment screens with stateless helpers that turn a position, an amount or an
 * account into the form the server or the rows expect.
 */
#include "screens/pay/paycommon.h"

#include "core/format/formathelpers.h"
#include "core/net/requestbody.h"
#include "core/store/globaldatamanager.h"
#include "screens/common/screencommon.h"

using namespace Qt::StringLiterals;

namespace PayCommon {

QStringList trackValues()
{
    return ScreenCommon::trackValues(u"付款"_s);
}

std::optional<QGeoCoordinate> coordinateOf(const QVariant& object)
{
    if (!object.canConvert<QGeoCoordinate>())
        return std::nullopt;
    const auto where = object.value<QGeoCoordinate>();
    // A default-constructed QGeoCoordinate is invalid and holds NaN, so it ends here and never
    // reaches the query.
    if (!where.isValid())
        return std::nullopt;
    return where;
}

QString payeeQueryBody(const QGeoCoordinate& where, const QString& amount)
{
    RequestBody body;
    body.add(u"channelType"_s, u"8"_s);
    body.add(u"deviceID"_s, GlobalDataManager::getDeviceId());
    // Six decimals with a point, whatever the locale: 31.5 is sent as 31.500000.
    body.add(u"longitude"_s, QString::asprintf("%f", where.longitude()));
    body.add(u"latitude"_s, QString::asprintf("%f", where.latitude()));
    body.add(u"tranAmt"_s, amount);
    return body.toString();
}

QString accountText(const QString& alias, const QString& accountNum)
{
    // Both values go into one arg call, so a "%2" inside the alias is not taken for a placeholder.
    return u"[%1]%2"_s.arg(alias, omitCardNumberFromCardNumber(accountNum));
}

} // namespace PayCommon
