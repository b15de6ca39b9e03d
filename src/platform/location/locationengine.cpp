#include "locationengine.h"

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
    return std::fabs(a - b) < LocationEngine::kSteadyDegrees - kRounding;
}
} // namespace

LocationEngine& LocationEngine::sharedLocationEngine()
{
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
        NotificationCenter::defaultCenter().postNotification(kLocationFail);
    }
}

void LocationEngine::locationManagerDidUpdateLocation(const QGeoPositionInfo& info)
{
    const QGeoCoordinate fix = info.coordinate();
    if (!fix.isValid())
        return;
    const std::optional<QGeoCoordinate> previous = m_previousFix;
    m_previousFix = fix;

    // A fix counts only when it agrees with the one reported just before it.
    if (!previous || !agrees(fix.latitude(), previous->latitude()) || !agrees(fix.longitude(), previous->longitude()))
        return;
    if (mLocationFlag)
        return;

    m_curLocation = fix;
    mLocationFlag = true;
    if (m_locationManager)
        m_locationManager->stopUpdates();
    NotificationCenter::defaultCenter().postNotification(kLocationSuccess, QVariant::fromValue(fix));
}

void LocationEngine::locationManagerDidFail(QGeoPositionInfoSource::Error error)
{
    if (error == QGeoPositionInfoSource::NoError)
        return;
    if (m_locationManager)
        m_locationManager->stopUpdates();
    if (!mLocationFlag) {
        mLocationFlag = true;
        NotificationCenter::defaultCenter().postNotification(kLocationFail);
    }
}

void LocationEngine::locationManagerDidChangeAuthorization(LocationServices::Authorization status)
{
    if (status == LocationServices::Authorization::Authorized)
        Profile::current().setPreference(kAuthorizationStateKey, false);
    else if (status == LocationServices::Authorization::Denied
             && !LocationServices::shared().locationServicesEnabled())
        Profile::current().setPreference(kAuthorizationStateKey, true);
}
