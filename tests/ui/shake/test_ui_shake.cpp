// A shake screen in the phone window, shaken through the desktop's
// accelerometer source: the animation hook, the end of the shake, then a
// position through the location engine's notifications.
#include "core/common/localization.h"
#include "core/common/profile.h"
#include "platform/audio/vibration.h"
#include "platform/location/locationengine.h"
#include "platform/location/locationservices.h"
#include "platform/sensors/accelerometersource.h"
#include "platform/ui/phonewindow.h"
#include "screens/common/gravityviewcontroller.h"
#include "widgets/zqalertview.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A shake screen that writes down what its hooks were told.
class TestShakeScreen final : public GravityViewController
{
public:
    using GravityViewController::GravityViewController;

    void handleGravityAnimation() override { log << u"animation"_s; }
    // The entry is written before the base class runs, because the base class can report a
    // location failure before it returns. The log then reads rest, fail in the order things
    // happened. With wantsPosition off the base class is not called, and the screen's run ends at
    // rest.
    void handleSuccessGravity() override
    {
        log << u"rest"_s;
        if (wantsPosition)
            GravityViewController::handleSuccessGravity();
    }
    // Does not call the base class, so the screen just records the position. If the notification
    // carried something other than a coordinate, position would become an invalid one.
    void handleLocationSuccess(const Notification& n) override
    {
        log << u"position"_s;
        position = n.object.value<QGeoCoordinate>();
    }
    void handleLocationFail() override { log << u"fail"_s; }

    // The log without repeated recognitions of one long shake.
    QStringList events() const
    {
        // Drops an animation entry that directly follows another one, and keeps all other repeats.
        // The log animation, animation, rest, position becomes animation, rest, position, while
        // fail, fail stays as it is.
        QStringList out;
        for (const QString& e : log) {
            if (out.isEmpty() || out.last() != e || e != u"animation"_s)
                out << e;
        }
        return out;
    }

    // The raw log, with one entry for each hook call. One long shake may add several animation
    // entries, so tests that compare a full shake use events() instead.
    QStringList log;
    QGeoCoordinate position;
    bool wantsPosition = true;
};

// In seconds, so 100 samples a second.
constexpr double kFastInterval = 0.01;

} // namespace

// Each test builds its screens in a new phone window, plays a recorded trace through the shared
// accelerometer source and reads the screens' logs. The source, the location services and the
// location engine are process-wide, so init() puts them back before every data row.
class TestUiShake : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void shakeInTheWindow_data();
    void shakeInTheWindow();
    void onlyTheReceiverSeesTheShake();
    void givingUpTheSamples_data();
    void givingUpTheSamples();
    void servicesOffReachesEveryScreen();
    void cues();

private:
    TestShakeScreen* showScreen();
    void playTrace(const QString& file);

    // Preferences go to a temporary directory, which keeps the test away from the user's own
    // profile.
    QTemporaryDir m_profile;
    std::unique_ptr<PhoneWindow> m_window;
    const QGeoCoordinate m_where{30.2741, 120.1551};
};

// The environment variable is set before this class first touches the shared accelerometer source,
// which happens in init(). The location alert is installed once for all tests, and
// servicesOffReachesEveryScreen() looks for it in the window.
void TestUiShake::initTestCase()
{
    qputenv("TUMOPAY_ACCELEROMETER", "simulated");
    Profile::setCurrentDirectory(m_profile.path());
    ZQAudioPlayManager::setSilentPlayback(true);
    GravityViewController::installLocationAlert();
}

void TestUiShake::init()
{
    // Removed so that servicesOffReachesEveryScreen() can show the preference being written again
    // during the test.
    Profile::current().removePreference(u"TumoAppAuthorizationState"_s);
    LocationServices::shared().resetForTests();
    // Has to follow the reset, which would otherwise put another coordinate in its place.
    LocationServices::shared().setSimulatedCoordinate(m_where);
    LocationEngine::sharedLocationEngine().resetForTests();
    LocationEngine::sharedLocationEngine().locationManager()->setUpdateInterval(20);
    AccelerometerSource::sharedAccelerometer().resetForTests();
    m_window = std::make_unique<PhoneWindow>();
    m_window->desktopWindow()->show();
}

void TestUiShake::cleanup()
{
    m_window.reset();
}

// The new screen becomes the receiver of the samples as soon as it is built. The faster rate has
// to be set after that, since the screen chooses its own.
TestShakeScreen* TestUiShake::showScreen()
{
    auto* screen = new TestShakeScreen();
    m_window->setRootViewController(screen);
    // The screen set 15 samples a second; the test plays them faster.
    AccelerometerSource::sharedAccelerometer().setUpdateInterval(kFastInterval);
    return screen;
}

// Returns once the trace has started. The samples arrive later through the event loop, so callers
// have to wait on a log entry or on traceFinished.
void TestUiShake::playTrace(const QString& file)
{
    QString error;
    QVERIFY2(AccelerometerSource::sharedAccelerometer().playTraceFile(AccelerometerSource::shippedTracePath(file),
                                                                      &error),
             qPrintable(error));
}

// The second trace comes to rest while the start sound is still playing, and must still give the
// same three events as the plain shake. The two weak movements must give none.
void TestUiShake::shakeInTheWindow_data()
{
    QTest::addColumn<QString>("trace");
    QTest::addColumn<QStringList>("events");

    const QStringList shake{u"animation"_s, u"rest"_s, u"position"_s};
    QTest::newRow("vigorous shake") << u"vigorous.csv"_s << shake;
    QTest::newRow("rest while the start sound plays") << u"rest_during_sound.csv"_s << shake;
    QTest::newRow("gentle wobble") << u"gentle.csv"_s << QStringList{};
    QTest::newRow("walking") << u"walking.csv"_s << QStringList{};
}

void TestUiShake::shakeInTheWindow()
{
    QFETCH(QString, trace);
    QFETCH(QStringList, events);

    TestShakeScreen* screen = showScreen();
    QVERIFY(screen->isGravityReceiver());
    // Both spies are in place before the trace starts, so no early signal is missed.
    QSignalSpy vibrations(&Vibration::shared(), &Vibration::vibrated);
    QSignalSpy finished(&AccelerometerSource::sharedAccelerometer(), &AccelerometerSource::traceFinished);
    playTrace(trace);

    if (events.isEmpty()) {
        // An empty log means something only after every sample has been delivered, so the end of
        // the trace is awaited first.
        QTRY_COMPARE(finished.size(), 1);
        // The phone rests a while after the trace: still nothing.
        QTest::qWait(200);
        QCOMPARE(screen->log, QStringList{});
        QCOMPARE(vibrations.size(), 0);
        return;
    }

    QTRY_VERIFY(screen->log.contains(u"animation"_s));
    // The start sound plays from the shake on, and holds the end back.
    QTRY_VERIFY(screen->curAudioPlayManager()->isPlaying(u"tumo_audio_start.mp3"_s));
    // With the sound just seen playing, an end of the shake logged by now would mean that it had
    // not been held back.
    QVERIFY(!screen->log.contains(u"rest"_s));
    // Allows more than the usual wait, because the start sound has to finish and a position has to
    // arrive first.
    QTRY_VERIFY_WITH_TIMEOUT(screen->log.contains(u"position"_s), 10000);
    QCOMPARE(screen->events(), events);
    QVERIFY(!screen->curAudioPlayManager()->isPlaying(u"tumo_audio_start.mp3"_s));
    // Compares by distance, with 100 metres of tolerance, instead of asking for identical
    // coordinates.
    QVERIFY2(screen->position.distanceTo(m_where) < 100.0, qPrintable(screen->position.toString()));
    // One sound for the whole shake, so one vibration.
    QCOMPARE(vibrations.size(), 1);
}

// Samples go to one receiver, the screen built last, while positions are broadcast to all
// listening screens. The first screen therefore logs a position without any animation or rest
// before it.
void TestUiShake::onlyTheReceiverSeesTheShake()
{
    TestShakeScreen* shown = showScreen();
    // A later screen (say, one pushed over it) takes the samples.
    auto* later = new TestShakeScreen(m_window.get());
    QVERIFY(later->isGravityReceiver());
    QVERIFY(!shown->isGravityReceiver());

    playTrace(u"vigorous.csv"_s);
    QTRY_VERIFY_WITH_TIMEOUT(later->log.contains(u"position"_s), 10000);
    QCOMPARE(later->events(), (QStringList{u"animation"_s, u"rest"_s, u"position"_s}));
    // The other screen saw no shake, but heard the position all the same.
    QCOMPARE(shown->log, QStringList{u"position"_s});
    QCOMPARE(shown->position, later->position);
}

// The second screen is built last, so it is the receiver when the action starts. Releasing or
// destroying it does not hand the samples back to the first screen, and a release by the first,
// which does not have them, changes nothing.
void TestUiShake::givingUpTheSamples_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("firstShakes");
    QTest::addColumn<bool>("secondShakes");

    QTest::newRow("the receiver gives them up") << u"second releases"_s << false << false;
    QTest::newRow("a screen without them gives up nothing") << u"first releases"_s << false << true;
    QTest::newRow("handed to another screen") << u"second hands to first"_s << true << false;
    QTest::newRow("taken back") << u"first takes"_s << true << false;
    QTest::newRow("the receiver is destroyed") << u"second destroyed"_s << false << false;
}

void TestUiShake::givingUpTheSamples()
{
    QFETCH(QString, action);
    QFETCH(bool, firstShakes);
    QFETCH(bool, secondShakes);

    TestShakeScreen* first = showScreen();
    // The guarded pointer turns null when the screen is deleted, which lets the last check skip a
    // destroyed screen.
    QPointer<TestShakeScreen> second = new TestShakeScreen(m_window.get());
    first->wantsPosition = false;
    second->wantsPosition = false;
    // Set again because building the second screen may have brought back the slower rate.
    AccelerometerSource::sharedAccelerometer().setUpdateInterval(kFastInterval);

    if (action == u"second releases"_s)
        second->setGravityDelegate(nullptr);
    else if (action == u"first releases"_s)
        first->setGravityDelegate(nullptr);
    else if (action == u"second hands to first"_s)
        second->setGravityDelegate(first);
    else if (action == u"first takes"_s)
        first->setGravityDelegate(first);
    else if (action == u"second destroyed"_s)
        delete second.data();

    QSignalSpy finished(&AccelerometerSource::sharedAccelerometer(), &AccelerometerSource::traceFinished);
    playTrace(u"vigorous.csv"_s);
    // The trace runs to its end even when no screen receives it, so this works for every row.
    QTRY_COMPARE(finished.size(), 1);
    // The end of the shake can come after the end of the trace, as the start sound holds it back.
    // Rows without a receiver just get a short pause in which a stray entry could show up.
    if (firstShakes || secondShakes)
        QTRY_VERIFY_WITH_TIMEOUT((firstShakes ? first : second.data())->log.contains(u"rest"_s), 10000);
    else
        QTest::qWait(100);
    QCOMPARE(first->log.contains(u"animation"_s), firstShakes);
    if (second)
        QCOMPARE(second->log.contains(u"animation"_s), secondShakes);
}

// Failure is broadcast like a position: the screen that did not start anything logs it too. It
// arrives twice, first within the call because services are off, and then later from the location
// service.
void TestUiShake::servicesOffReachesEveryScreen()
{
    // The phone once answered the permission question, then services went off.
    TestShakeScreen* shown = showScreen();
    auto* other = new TestShakeScreen(m_window.get());
    LocationServices::shared().setLocationServicesEnabled(false);
    QVERIFY(Profile::current().hasPreference(u"TumoAppAuthorizationState"_s));

    // A manual start, as a screen's button would.
    shown->handleSuccessGravity();
    // Compared without waiting, so the first failure has to be reported before
    // handleSuccessGravity() returns.
    QCOMPARE(shown->log, (QStringList{u"rest"_s, u"fail"_s}));
    QCOMPARE(other->log, QStringList{u"fail"_s});
    auto* alert = m_window->screen()->findChild<ZQAlertView*>();
    QVERIFY(alert);
    QCOMPARE(alert->myMessage(), ZQLocalizedString(u"地理位置关闭提示"_s));
    // The service's own refusal follows.
    QTRY_COMPARE(other->log, (QStringList{u"fail"_s, u"fail"_s}));
}

void TestUiShake::cues()
{
    TestShakeScreen* screen = showScreen();
    QSignalSpy vibrations(&Vibration::shared(), &Vibration::vibrated);
    screen->playSuccessAudio();
    QTRY_VERIFY(screen->curAudioPlayManager()->isPlaying(u"tumo_audio_end.mp3"_s));
    QTRY_COMPARE(vibrations.size(), 1);
    screen->playAudioName(u"no_such_sound.mp3"_s);
    // Playback requests are handled asynchronously. Without this wait the lookup below could find
    // nothing merely because the request had not been handled yet.
    screen->curAudioPlayManager()->waitForPendingOperations();
    QVERIFY(!screen->curAudioPlayManager()->findAudioPlayObjWithName(u"no_such_sound.mp3"_s));
    QTest::qWait(20);
    // Still the one vibration from the success sound: a sound that cannot be found must not
    // vibrate.
    QCOMPARE(vibrations.size(), 1);
}

QTEST_MAIN(TestUiShake)
#include "test_ui_shake.moc"
