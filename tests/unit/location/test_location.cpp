// The location engine: steady-fix rule, one announcement per search, the
// services-off alert and failures, the permission preference; and the
// desktop's simulated position source behind it.
#include "core/common/localization.h"
#include "core/common/notificationcenter.h"
#include "core/common/profile.h"
#include "platform/location/locationengine.h"
#include "platform/location/locationservices.h"
#include "platform/location/simulatedpositionsource.h"

#include <QGeoPositionInfoSource>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString kSuccess = u"TumoApp_Notice_Location_Success"_s;
const QString kFail = u"TumoApp_Notice_Location_Fail"_s;
// Profile key for the stored permission. Three states matter here: absent, false after the user
// allowed access, and true once services are switched off after that.
const QString kPreference = u"TumoAppAuthorizationState"_s;

// A location service the test drives by hand: fixes and failures arrive
// whenever pushed, running or not, as late deliveries can on a phone.
class ScriptedPositionSource final : public QGeoPositionInfoSource
{
public:
    explicit ScriptedPositionSource(QObject* parent = nullptr)
        : QGeoPositionInfoSource(parent)
    {
    }
    QGeoPositionInfo lastKnownPosition(bool) const override { return m_last; }
    PositioningMethods supportedPositioningMethods() const override { return AllPositioningMethods; }
    int minimumUpdateInterval() const override { return 1; }
    Error error() const override { return m_error; }
    // Emits nothing by itself, so a search makes no progress until the test calls push() or
    // fail().
    void startUpdates() override
    {
        running = true;
        ++starts;
    }
    void stopUpdates() override
    {
        running = false;
        ++stops;
    }
    void requestUpdate(int) override {}

    // The fix is stored before the signal goes out, so a slot that asks for lastKnownPosition()
    // during delivery already gets the new one.
    void push(double lat, double lon)
    {
        m_last = QGeoPositionInfo(QGeoCoordinate(lat, lon), QDateTime::currentDateTimeUtc());
        Q_EMIT positionUpdated(m_last);
    }
    // Sets the error first, for the same reason as push(), and leaves running alone: when running
    // turns false after a failure, the engine has called stopUpdates().
    void fail(Error e)
    {
        m_error = e;
        Q_EMIT errorOccurred(e);
    }

    bool running = false;
    int starts = 0;
    int stops = 0;

private:
    QGeoPositionInfo m_last;
    Error m_error = NoError;
};

using Fixes = QList<QPointF>;   // x latitude, y longitude

} // namespace

// Qt Test calls init() and cleanup() around each test function and again for each data row, so the
// members below describe a single row's search. The engine, the services and the notification
// centre are shared by the whole process, which is why init() has to reset and resubscribe instead
// of creating new ones.
class TestLocation : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void steadyFix_data();
    void steadyFix();
    void laterSearchMayTakeItsFirstFix();
    void failures_data();
    void failures();
    void restartDuringSearch();
    void permissionPreference_data();
    void permissionPreference();

    void parseCoordinate_data();
    void parseCoordinate();
    void simulatedFixesAreSteady();
    void simulatedSearch_data();
    void simulatedSearch();
    void simulatedSingleUpdate_data();
    void simulatedSingleUpdate();

private:
    ScriptedPositionSource* useScriptedSource();

    std::unique_ptr<QTemporaryDir> m_profile;
    std::unique_ptr<QObject> m_observer;
    // Payloads of the success notifications. Successes do not enter m_log, so a test that expects
    // failures checks this list separately.
    QList<QVariant> m_successes;
    int m_fails = 0;
    QStringList m_alerts;
    QStringList m_log;   // "alert" and "fail" in the order they happened
};

// The profile directory is switched before the shared objects are reset, so that whatever they
// read or store from then on belongs to this row's temporary directory. The scripted source is not
// installed here: a test that does not call useScriptedSource() runs against the engine's
// simulated source.
void TestLocation::init()
{
    m_profile = std::make_unique<QTemporaryDir>();
    Profile::setCurrentDirectory(m_profile->path());
    LocationServices::shared().resetForTests();
    LocationEngine::sharedLocationEngine().resetForTests();
    m_successes.clear();
    m_fails = 0;
    m_alerts.clear();
    m_log.clear();
    m_observer = std::make_unique<QObject>();
    NotificationCenter::defaultCenter().addObserver(m_observer.get(), kSuccess,
                                                    [this](const Notification& n) { m_successes << n.object; });
    NotificationCenter::defaultCenter().addObserver(m_observer.get(), kFail, [this](const Notification&) {
        ++m_fails;
        m_log << u"fail"_s;
    });
    LocationEngine::sharedLocationEngine().setAlertPresenter([this](const QString& message) {
        m_alerts << message;
        m_log << u"alert"_s;
    });
}

// The lambdas capture this test object, so the observer is dropped and the presenter replaced; the
// shared engine then keeps no presenter pointing here.
void TestLocation::cleanup()
{
    m_observer.reset();
    LocationEngine::sharedLocationEngine().setAlertPresenter({});
}

// Hands a new source to the engine, which owns it from then on. The returned pointer is for
// driving it and stays usable as long as the engine keeps that source, so a test fetches a new one
// after each init().
ScriptedPositionSource* TestLocation::useScriptedSource()
{
    auto source = std::make_unique<ScriptedPositionSource>();
    ScriptedPositionSource* raw = source.get();
    LocationEngine::sharedLocationEngine().setLocationManager(std::move(source));
    return raw;
}

// A fix is accepted when both coordinates differ from the fix before by less than 0.001 degrees.
// Each row names the index of the fix that ends the search; a difference of exactly the limit
// counts as moving.
void TestLocation::steadyFix_data()
{
    QTest::addColumn<Fixes>("fixes");
    QTest::addColumn<int>("acceptedFix");   // index into fixes, -1: none

    QTest::newRow("0.0009 apart in both") << Fixes{{0.5, 0.5}, {0.5009, 0.5009}} << 1;
    QTest::newRow("0.001 apart in latitude") << Fixes{{0.5, 0.5}, {0.501, 0.5}} << -1;
    QTest::newRow("0.001 apart in longitude") << Fixes{{0.5, 0.5}, {0.5, 0.501}} << -1;
    // 1.001 - 1.0 comes out as about 0.00099999999999989 in a double, below the limit, so a bare
    // less-than would accept the pair. The row demands the same answer as for an exact 0.001.
    QTest::newRow("0.001 apart, a hair less in binary") << Fixes{{1.0, 1.0}, {1.001, 1.0}} << -1;
    // Bounds the allowance for rounding from the other side: 0.000999 must still count as steady.
    QTest::newRow("0.000999 apart") << Fixes{{1.0, 1.0}, {1.000999, 1.000999}} << 1;
    QTest::newRow("first fix alone") << Fixes{{0.5, 0.5}} << -1;
    // Compared with the fix just before, not with the first: the step of 0.002 fails, then 0.0005
    // and 0.0004 pass, though the third fix lies 0.0025 from the first.
    QTest::newRow("moving, then steady") << Fixes{{0.5, 0.5}, {0.502, 0.5}, {0.5025, 0.5004}} << 2;
    QTest::newRow("later fixes ignored") << Fixes{{0.5, 0.5}, {0.5001, 0.5001}, {0.5002, 0.5002}, {0.5003, 0.5003}}
                                         << 1;
    QTest::newRow("south and west") << Fixes{{-33.8688, -151.2093}, {-33.8691, -151.2090}} << 1;
    QTest::newRow("across the equator") << Fixes{{0.0004, 10.0}, {-0.0004, 10.0}} << 1;
}

void TestLocation::steadyFix()
{
    QFETCH(Fixes, fixes);
    QFETCH(int, acceptedFix);

    ScriptedPositionSource* source = useScriptedSource();
    LocationEngine& engine = LocationEngine::sharedLocationEngine();
    engine.startLocationEngine();
    QVERIFY(source->running);
    // All fixes are pushed even after one was accepted. The scripted source delivers them although
    // stopped, which is how the once-per-search rule gets tested.
    for (const QPointF& f : fixes)
        source->push(f.x(), f.y());

    QCOMPARE(m_fails, 0);
    if (acceptedFix < 0) {
        QVERIFY(m_successes.isEmpty());
        QVERIFY(!engine.locationFlag());
        QVERIFY(source->running);
        return;
    }
    QCOMPARE(m_successes.size(), 1);
    // The later fix of the agreeing pair is the one announced, for example 0.5009, 0.5009 in the
    // first row, not the earlier one or a mean.
    const QGeoCoordinate expected(fixes[acceptedFix].x(), fixes[acceptedFix].y());
    QVERIFY(m_successes.first().canConvert<QGeoCoordinate>());
    QCOMPARE(m_successes.first().value<QGeoCoordinate>(), expected);
    QCOMPARE(engine.curLocation(), expected);
    QVERIFY(engine.locationFlag());
    QVERIFY(!source->running);
}

void TestLocation::laterSearchMayTakeItsFirstFix()
{
    ScriptedPositionSource* source = useScriptedSource();
    LocationEngine& engine = LocationEngine::sharedLocationEngine();
    engine.startLocationEngine();
    source->push(30.0, 120.0);
    source->push(30.0002, 120.0002);
    QCOMPARE(m_successes.size(), 1);

    // Agrees with the last fix of the search before.
    engine.startLocationEngine();
    // The start lowers the flag raised by the search before, while the last fix is kept for
    // comparison.
    QVERIFY(!engine.locationFlag());
    source->push(30.0004, 120.0004);
    QCOMPARE(m_successes.size(), 2);
    QCOMPARE(m_successes.last().value<QGeoCoordinate>(), QGeoCoordinate(30.0004, 120.0004));

    // Moved away since: the first fix of this search waits for a second.
    engine.startLocationEngine();
    source->push(31.0, 121.0);
    QCOMPARE(m_successes.size(), 2);
    source->push(31.0001, 121.0);
    QCOMPARE(m_successes.size(), 3);
}

// The start and the service announce separately. With services off and a preference stored,
// whichever its value, the start alerts and fails at once; the service's first error then adds one
// more failure, and its further errors none. With nothing stored the start stays silent.
void TestLocation::failures_data()
{
    QTest::addColumn<bool>("servicesOn");
    QTest::addColumn<QVariant>("storedPreference");   // invalid: never stored
    QTest::addColumn<int>("serviceErrors");             // failures the service reports after the start
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("off, preference stored false, service fails too")
        << false << QVariant(false) << 1 << QStringList{u"alert"_s, u"fail"_s, u"fail"_s};
    QTest::newRow("off, preference stored true") << false << QVariant(true) << 0
                                                 << QStringList{u"alert"_s, u"fail"_s};
    QTest::newRow("off, never stored: only the service's failure") << false << QVariant() << 1
                                                                    << QStringList{u"fail"_s};
    QTest::newRow("off, never stored, service silent") << false << QVariant() << 0 << QStringList{};
    QTest::newRow("on, the service fails once") << true << QVariant(false) << 1 << QStringList{u"fail"_s};
    QTest::newRow("on, the service fails twice: announced once") << true << QVariant() << 2
                                                                  << QStringList{u"fail"_s};
    // One alert and one failure from the start plus one failure for two service errors: three
    // entries, not four.
    QTest::newRow("off, stored, the service fails twice") << false << QVariant(true) << 2
                                                          << QStringList{u"alert"_s, u"fail"_s, u"fail"_s};
}

void TestLocation::failures()
{
    QFETCH(bool, servicesOn);
    QFETCH(QVariant, storedPreference);
    QFETCH(int, serviceErrors);
    QFETCH(QStringList, expected);

    ScriptedPositionSource* source = useScriptedSource();
    LocationServices::shared().setLocationServicesEnabled(servicesOn);
    // Switching services off stores the preference itself; set what the row says.
    if (storedPreference.isValid())
        Profile::current().setPreference(kPreference, storedPreference);
    else
        Profile::current().removePreference(kPreference);

    LocationEngine::sharedLocationEngine().startLocationEngine();
    for (int i = 0; i < serviceErrors; ++i)
        source->fail(QGeoPositionInfoSource::AccessError);

    QCOMPARE(m_log, expected);
    for (const QString& message : std::as_const(m_alerts))
        QCOMPARE(message, ZQLocalizedString(u"地理位置关闭提示"_s));
    // fail() does not touch running, so a false value means the engine stopped the source or had
    // not started it.
    if (serviceErrors > 0)
        QVERIFY(!source->running);
    QVERIFY(m_successes.isEmpty());
}

void TestLocation::restartDuringSearch()
{
    ScriptedPositionSource* source = useScriptedSource();
    LocationEngine& engine = LocationEngine::sharedLocationEngine();
    engine.startLocationEngine();
    source->fail(QGeoPositionInfoSource::UpdateTimeoutError);
    QCOMPARE(m_fails, 1);
    // A new start clears the flag: the next failure or fix is announced again.
    engine.startLocationEngine();
    source->push(10.0, 10.0);
    source->push(10.0, 10.0);
    QCOMPARE(m_successes.size(), 1);
    // A failure after the success of the same search announces nothing.
    source->fail(QGeoPositionInfoSource::UnknownSourceError);
    QCOMPARE(m_fails, 1);
}

// The stored value reads the other way round from a permission: false stands for allowed, true for
// switched off. A refusal stores nothing.
void TestLocation::permissionPreference_data()
{
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<bool>("switchServicesOff");
    QTest::addColumn<QVariant>("stored");   // invalid: nothing stored

    QTest::newRow("allowed") << false << false << QVariant(false);
    QTest::newRow("refused while services are on") << true << false << QVariant();
    QTest::newRow("services switched off after allowing") << false << true << QVariant(true);
    // Already refused: switching services off changes no permission.
    QTest::newRow("refused, then services switched off") << true << true << QVariant();
}

void TestLocation::permissionPreference()
{
    QFETCH(bool, refuse);
    QFETCH(bool, switchServicesOff);
    QFETCH(QVariant, stored);

    LocationServices& services = LocationServices::shared();
    services.setPermissionRefused(refuse);
    // The engine's first start asks the user (the simulated source does).
    LocationEngine::sharedLocationEngine().startLocationEngine();
    // The answer arrives through the event loop, so the status is polled. One more round of events
    // lets reactions still queued behind it write the preference before it is read.
    QTRY_VERIFY(services.authorizationStatus() != LocationServices::Authorization::NotDetermined);
    QCoreApplication::processEvents();
    if (switchServicesOff) {
        // Only an allowed permission has stored false by now; checking it first shows that the
        // later true replaces a value rather than being the first one written.
        if (!refuse)
            QCOMPARE(Profile::current().preferences().value(kPreference), QVariant(false));
        services.setLocationServicesEnabled(false);
    }

    // Presence is compared on its own because an absent preference would read as false through
    // toBool(), the same as an allowed one.
    QCOMPARE(Profile::current().hasPreference(kPreference), stored.isValid());
    if (stored.isValid())
        QCOMPARE(Profile::current().preferences().value(kPreference).toBool(), stored.toBool());
}

// The text is latitude, comma, longitude. Blanks around the numbers are accepted; 91 and 181 lie
// one degree beyond the limits of 90 and 180. The numbers in the invalid rows are fillers that are
// not compared.
void TestLocation::parseCoordinate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");

    QTest::newRow("plain") << u"39.9087,116.3975"_s << true << 39.9087 << 116.3975;
    QTest::newRow("spaces and signs") << u" -33.86 , -151.2 "_s << true << -33.86 << -151.2;
    QTest::newRow("latitude out of range") << u"91,0"_s << false << 0.0 << 0.0;
    QTest::newRow("longitude out of range") << u"0,181"_s << false << 0.0 << 0.0;
    QTest::newRow("words") << u"north,east"_s << false << 0.0 << 0.0;
    QTest::newRow("three parts") << u"1,2,3"_s << false << 0.0 << 0.0;
    QTest::newRow("empty") << u""_s << false << 0.0 << 0.0;
}

void TestLocation::parseCoordinate()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, lat);
    QFETCH(double, lon);

    const auto c = LocationServices::parseCoordinate(text);
    QCOMPARE(bool(c), valid);
    if (valid)
        QCOMPARE(*c, QGeoCoordinate(lat, lon));
}

void TestLocation::simulatedFixesAreSteady()
{
    const QGeoCoordinate centre(22.5431, 114.0579);
    LocationServices::shared().setSimulatedCoordinate(centre);
    SimulatedPositionSource source;
    source.setUpdateInterval(10);
    QSignalSpy fixes(&source, &QGeoPositionInfoSource::positionUpdated);
    source.startUpdates();
    QTRY_VERIFY_WITH_TIMEOUT(fixes.size() >= 20, 10000);
    source.stopUpdates();

    QGeoCoordinate previous;
    for (const QList<QVariant>& args : std::as_const(fixes)) {
        const QGeoCoordinate c = args.first().value<QGeoPositionInfo>().coordinate();
        QVERIFY(std::fabs(c.latitude() - centre.latitude()) <= SimulatedPositionSource::kJitterDegrees);
        QVERIFY(std::fabs(c.longitude() - centre.longitude()) <= SimulatedPositionSource::kJitterDegrees);
        // Two fixes that each keep within the jitter of the centre can still lie twice the jitter
        // apart, one on each side. Neighbours are therefore measured against the engine's own
        // limit, or a simulated search might not end. The first fix has no neighbour: previous is
        // still invalid.
        if (previous.isValid()) {
            QVERIFY(std::fabs(c.latitude() - previous.latitude()) < LocationEngine::kSteadyDegrees);
            QVERIFY(std::fabs(c.longitude() - previous.longitude()) < LocationEngine::kSteadyDegrees);
        }
        previous = c;
    }

    // A new position set in the simulator takes effect with the next fix.
    const QGeoCoordinate moved(31.2304, 121.4737);
    LocationServices::shared().setSimulatedCoordinate(moved);
    // Emptied while the source is stopped, so the first entry afterwards comes from the new run.
    fixes.clear();
    source.startUpdates();
    QTRY_VERIFY(!fixes.isEmpty());
    source.stopUpdates();
    QVERIFY(fixes.first().first().value<QGeoPositionInfo>().coordinate().distanceTo(moved) < 100.0);
}

void TestLocation::simulatedSearch_data()
{
    QTest::addColumn<QString>("switchName");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("position found") << u""_s << true << QStringList{};
    QTest::newRow("no fix") << u"noFix"_s << false << QStringList{u"fail"_s};
    QTest::newRow("permission refused") << u"refused"_s << false << QStringList{u"fail"_s};
    // Switching services off is a permission change the engine stores, so
    // the start alerts at once and the service's refusal follows.
    QTest::newRow("services off") << u"servicesOff"_s << false << QStringList{u"alert"_s, u"fail"_s, u"fail"_s};
}

void TestLocation::simulatedSearch()
{
    QFETCH(QString, switchName);
    QFETCH(bool, success);
    QFETCH(QStringList, expected);

    LocationServices& services = LocationServices::shared();
    const QGeoCoordinate where(48.8584, 2.2945);
    services.setSimulatedCoordinate(where);
    services.setNoFix(switchName == u"noFix"_s);
    services.setPermissionRefused(switchName == u"refused"_s);
    services.setLocationServicesEnabled(switchName != u"servicesOff"_s);
    LocationEngine& engine = LocationEngine::sharedLocationEngine();
    // The engine must already hold its source here, before the first start. An interval of 20 ms
    // shortens the wait for the fixes.
    engine.locationManager()->setUpdateInterval(20);

    engine.startLocationEngine();
    // The total of log entries and successes is awaited: one for a found position, three for
    // services off. Reaching it ends the wait at once, so extra announcements would slip by
    // without the pause of 100 ms, five update intervals.
    QTRY_COMPARE(m_log.size() + m_successes.size(), expected.size() + (success ? 1 : 0));
    // Nothing more arrives for this search.
    QTest::qWait(100);
    QCOMPARE(m_log, expected);
    QCOMPARE(m_successes.size(), success ? 1 : 0);
    if (success)
        QVERIFY(m_successes.first().value<QGeoCoordinate>().distanceTo(where) < 100.0);
    // The cast also proves that the engine runs on the simulated source; isRunning() then shows
    // that it was stopped at the end of the search, whatever the outcome.
    auto* simulated = qobject_cast<SimulatedPositionSource*>(engine.locationManager());
    QVERIFY(simulated);
    QVERIFY(!simulated->isRunning());
}

void TestLocation::simulatedSingleUpdate_data()
{
    QTest::addColumn<QString>("switchName");
    // A fix is marked by -1 because Qt numbers AccessError as 0, so zero could not stand for no
    // error.
    QTest::addColumn<int>("error");   // -1: a fix

    QTest::newRow("position found") << u""_s << -1;
    QTest::newRow("no fix") << u"noFix"_s << int(QGeoPositionInfoSource::UpdateTimeoutError);
    QTest::newRow("permission refused") << u"refused"_s << int(QGeoPositionInfoSource::AccessError);
    QTest::newRow("services off") << u"servicesOff"_s << int(QGeoPositionInfoSource::AccessError);
}

// One asked-for update obeys the simulator's switches as the regular ones do.
void TestLocation::simulatedSingleUpdate()
{
    QFETCH(QString, switchName);
    QFETCH(int, error);

    LocationServices& services = LocationServices::shared();
    const QGeoCoordinate where(-33.8568, 151.2153);
    services.setSimulatedCoordinate(where);
    services.setNoFix(switchName == u"noFix"_s);
    services.setPermissionRefused(switchName == u"refused"_s);
    services.setLocationServicesEnabled(switchName != u"servicesOff"_s);

    SimulatedPositionSource source;
    QSignalSpy fixes(&source, &QGeoPositionInfoSource::positionUpdated);
    QSignalSpy errors(&source, &QGeoPositionInfoSource::errorOccurred);
    // The argument is the timeout in milliseconds; with no fix to deliver, the request ends in
    // UpdateTimeoutError.
    source.requestUpdate(20);
    QTRY_COMPARE(fixes.size() + errors.size(), 1);
    QVERIFY(!source.isRunning());
    if (error < 0) {
        const auto info = fixes.first().first().value<QGeoPositionInfo>();
        QVERIFY(info.coordinate().distanceTo(where) < 100.0);
        QCOMPARE(source.lastKnownPosition().coordinate(), info.coordinate());
        QCOMPARE(source.error(), QGeoPositionInfoSource::NoError);
    } else {
        QCOMPARE(errors.first().first().value<QGeoPositionInfoSource::Error>(),
                 QGeoPositionInfoSource::Error(error));
        QCOMPARE(source.error(), QGeoPositionInfoSource::Error(error));
    }
}

QTEST_GUILESS_MAIN(TestLocation)
#include "test_location.moc"
