#include "core/store/systemdate.h"

#include "core/store/globaldatamanager.h"

#include <QRegularExpression>

bool SystemDate::storedServerTime(qint64* msecs)
{
    const QVariant v = GlobalDataManager::sharedDataManager().dataDic().value(kGlobalDataManager_SystemTime);
    const QString text = v.metaType() == QMetaType::fromType<Node>() ? v.value<Node>().toText() : v.toString();
    // The leading number counts; a text without one is no time at all and
    // must not turn every time stamp into 1970.
    static const QRegularExpression leading(QStringLiteral("^\\s*([+-]?\\d+(?:\\.\\d*)?)"));
    const QRegularExpressionMatch m = leading.match(text);
    if (!m.hasMatch())
        return false;
    bool ok = false;
    const double value = m.captured(1).toDouble(&ok);
    // A number past what milliseconds since 1970 can hold (19 digits and
    // more) is no time either; 2^63 itself is exact as a double.
    constexpr double kLimit = 9223372036854775808.0;
    if (!ok || !(value > -kLimit && value < kLimit))
        return false;
    // Nor is one whose day has no four-digit year: the stamps made from it
    // ("yyyyMMdd") would be no day at all.
    const QDateTime day = QDateTime::fromMSecsSinceEpoch(qint64(value));
    if (!day.isValid() || day.date().year() < 1 || day.date().year() > 9999)
        return false;
    *msecs = qint64(value);
    return true;
}

QDateTime SystemDate::systemDate()
{
    qint64 msecs = 0;
    if (storedServerTime(&msecs))
        return QDateTime::fromMSecsSinceEpoch(msecs);
    return QDateTime::currentDateTime();
}

QString SystemDate::getSystemTimeString()
{
    return systemDate().toString(QStringLiteral("yyyyMMdd"));
}

QString SystemDate::getCurrentTimeForSeconds()
{
    return systemDate().toString(QStringLiteral("yyyyMMddHHmmss"));
}
