/*
 * Runs a search for the phone's position and announces how it ended. A start clears mLocationFlag
 * and starts the source; each valid fix is then compared with the one before it until two agree,
 * or the source reports an error. Both handlers stop the source and use the flag to keep a late
 * fix or error from being announced again. Authorization changes arrive separately and leave a
 * mark in the profile, which a later start consults before it alerts the user that location
 * services are off.
 */
#include "locationengine.h"

#include "core/common/eventlog.h"
#include "core/common/localization.h"
#include "core/common/notificationcenter.h"
#include "core/common/profile.h"

#include <QDebug>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
const QString kAuthorizationStateKey = u"TumoAppAuthorizationState"_s;
const QString kLocationSuccess = u"TumoApp_Notice_Location_Success"_s;
const QString kLocationFail = u"TumoApp_Notice_Location_Fail"_s;

// Less than the steady distance apart. Decimal degrees are not exact in
// binary: 1.001 - 1.0 comes out a hair below 0.001, and must still count
// as 0.001 apart.
bool agrees(double a, double b)
{
    constexpr double kRounding = 1e-9;
    // The limit becomes 0.000999999, so 1.001 and 1.0, whose computed difference is just under
    // 0.001, do not agree, while 1.0009 and 1.0 do.
    return std::fabs(a - b) < LocationEngine::kSteadyDegrees - kRounding;
}

QString failureText(QGeoPositionInfoSource::Error error)
{
    switch (error) {
    case QGeoPositionInfoSource::AccessError:
        return u"无权访问"_s;
    case QGeoPositionInfoSource::ClosedError:
        return u"定位服务关闭"_s;
    case QGeoPositionInfoSource::UpdateTimeoutError:
        return u"超时"_s;
    default:
        return u"未知错误"_s;
    }
}
} // namespace

LocationEngine& LocationEngine::sharedLocationEngine()
{
    // The engine is never deleted, so its destructor does not run during static cleanup at exit,
    // when the Qt application object may already be gone.
    static LocationEngine* engine = new LocationEngine();
    return *engine;
}

LocationEngine::LocationEngine()
{
    setLocationManager(LocationServices::shared().createPositionSource());
    connect(&LocationServices::shared(), &LocationServices::authorizationChanged, this,
            &LocationEngine::locationManagerDidChangeAuthorization);
}

LocationEngine::~LocationEngine() = default;

void LocationEngine::setLocationManager(std::unique_ptr<QGeoPositionInfoSource> source)
{
    // The assignment below deletes the old source, so its signals are cut off first. A null source
    // is accepted, and the other methods check for it before use.
    if (m_locationManager)
        m_locationManager->disconnect(this);
    m_locationManager = std::move(source);
    if (!m_locationManager)
        return;
    // Best accuracy: satellites where the source has them; no distance filter.
    m_locationManager->setPreferredPositioningMethods(QGeoPositionInfoSource::SatellitePositioningMethods);
    connect(m_locationManager.get(), &QGeoPositionInfoSource::positionUpdated, this,
            &LocationEngine::locationManagerDidUpdateLocation);
    connect(m_locationManager.get(), &QGeoPositionInfoSource::errorOccurred, this,
            &LocationEngine::locationManagerDidFail);
}

void LocationEngine::setAlertPresenter(AlertPresenter presenter)
{
    m_alertPresenter = std::move(presenter);
}

void LocationEngine::resetForTests()
{
    m_curLocation = {};
    m_previousFix.reset();
    mLocationFlag = false;
    setLocationManager(LocationServices::shared().createPositionSource());
}

void LocationEngine::startLocationEngine()
{
    // Cleared before startUpdates, because a source may report an error from inside that call;
    // clearing it afterwards would wipe out the result just recorded.
    mLocationFlag = false;
    if (m_locationManager)
        m_locationManager->startUpdates();

    // With services off for the whole phone the user is told why, but only
    // once the app has seen a permission answer before.
    if (!LocationServices::shared().locationServicesEnabled()
        && Profile::current().hasPreference(kAuthorizationStateKey)) {
        const QString message = ZQLocalizedString(u"地理位置关闭提示"_s);
        if (m_alertPresenter)
            m_alertPresenter(message);
        else
            qWarning().noquote() << u"Location:"_s << message;
        EventLog::report(EventLog::Kind::Location, u"定位失败: 定位服务关闭"_s, {{u"fix"_s, false}});
        NotificationCenter::defaultCenter().postNotification(kLocationFail);
    }
}

void LocationEngine::locationManagerDidUpdateLocation(const QGeoPositionInfo& info)
{
    const QGeoCoordinate fix = info.coordinate();
    if (!fix.isValid())
        return;
    const std::optional<QGeoCoordinate> previous = m_previousFix;
    // Stored even when the fix is refused, so the next one is compared with this one. Latitudes
    // 39.9000, 39.9020 and 39.9021 at one longitude: the second is 0.002 off and refused, the
    // third is 0.0001 off and accepted. An invalid fix returns earlier and leaves the stored one
    // alone.
    m_previousFix = fix;

    // A fix counts only when it agrees with the one reported just before it.
    if (!previous || !agrees(fix.latitude(), previous->latitude()) || !agrees(fix.longitude(), previous->longitude()))
        return;
    if (mLocationFlag)
        return;

    // Position and flag are set before the notification goes out, so a receiver that reads
    // curLocation() finds the new position.
    m_curLocation = fix;
    mLocationFlag = true;
    if (m_locationManager)
        m_locationManager->stopUpdates();
    EventLog::report(EventLog::Kind::Location, u"定位成功 %1, %2"_s.arg(fix.latitude(), 0, 'f', 6).arg(fix.longitude(), 0, 'f', 6),
                     {{u"fix"_s, true}, {u"lat"_s, fix.latitude()}, {u"lon"_s, fix.longitude()}});
    NotificationCenter::defaultCenter().postNotification(kLocationSuccess, QVariant::fromValue(fix));
}

void LocationEngine::locationManagerDidFail(QGeoPositionInfoSource::Error error)
{
    if (error == QGeoPositionInfoSource::NoError)
        return;
    // The source stops on an error even when the search has already succeeded; only the log entry
    // and the notification depend on the flag.
    if (m_locationManager)
        m_locationManager->stopUpdates();
    if (!mLocationFlag) {
        mLocationFlag = true;
        EventLog::report(EventLog::Kind::Location, u"定位失败: %1"_s.arg(failureText(error)),
                         {{u"fix"_s, false}, {u"error"_s, int(error)}});
        NotificationCenter::defaultCenter().postNotification(kLocationFail);
    }
}

void LocationEngine::locationManagerDidChangeAuthorization(LocationServices::Authorization status)
{
    // startLocationEngine asks only whether this key exists, so either value enables the alert
    // there. A refusal while services are on writes nothing.
    if (status == LocationServices::Authorization::Authorized)
        Profile::current().setPreference(kAuthorizationStateKey, false);
    else if (status == LocationServices::Authorization::Denied
             && !LocationServices::shared().locationServicesEnabled())
        Profile::current().setPreference(kAuthorizationStateKey, true);
}
