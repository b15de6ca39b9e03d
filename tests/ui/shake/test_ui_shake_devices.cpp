// The desktop's device controls: the automation commands "shake",
// "location" and "network", the simulator controls, and the shake shortcut
// of the phone window.
#include "core/common/profile.h"
#include "platform/automation/automationserver.h"
#include "platform/location/locationservices.h"
#include "platform/network/networkstatusprobe.h"
#include "platform/sensors/accelerometersource.h"
#include "platform/sensors/devicesimulation.h"
#include "platform/simulator/simulator.h"
#include "platform/simulator/simulatorpanel.h"
#include "platform/ui/phonewindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QJsonDocument>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Meant for commands that answer before execute() returns, because the callback writes into local
// variables. If no answer has come by then, the result is an object with just a pending field. It
// has no ok field, so a test that expects success fails on it.
QJsonObject run(const QJsonObject& request)
{
    QJsonObject answer;
    bool answered = false;
    AutomationServer::execute(request, [&](const QJsonObject& a) {
        answer = a;
        answered = true;
    });
    if (!answered)
        return {{u"pending"_s, true}};
    return answer;
}

// Text that is not a JSON object gives an empty object, not an error.
QJsonObject parse(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

// Commands go to the automation server as parsed JSON, with no connection in between, and their
// effect is read both from the answer and from the shared services. The panel and shortcut tests
// reach the same services by way of widgets and keys.
class TestUiShakeDevices : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void locationCommand_data();
    void locationCommand();
    void networkCommand_data();
    void networkCommand();
    void shakeCommand_data();
    void shakeCommand();
    void shakeCommandWaitsForTheTrace();
    void simulatorControls();
    void shortcutShakes();

private:
    QTemporaryDir m_profile;
};

void TestUiShakeDevices::initTestCase()
{
    qputenv("TUMOPAY_ACCELEROMETER", "simulated");
    Profile::setCurrentDirectory(m_profile.path());
    // Installed twice on purpose. Repeated calls must not add up, and shortcutShakes() checks this
    // by finding exactly one shortcut after a further call.
    DeviceSimulation::install();
    DeviceSimulation::install();
}

// Location, network type and accelerometer are shared by the process, so each data row starts by
// clearing what the last one simulated.
void TestUiShakeDevices::init()
{
    LocationServices::shared().resetForTests();
    NetworkStatusProbe::shared().clearSimulatedType();
    AccelerometerSource::sharedAccelerometer().resetForTests();
    // At 500 samples a second a trace is over quickly. It is set after the reset so that the reset
    // cannot undo it.
    AccelerometerSource::sharedAccelerometer().setUpdateInterval(0.002);
}

// The state column lists just the fields a row cares about. Fields left out of a request keep
// their values: refusing permission leaves services on, and a bare command reports the default
// coordinate. Latitude and longitude must come together, as numbers and in range.
void TestUiShakeDevices::locationCommand_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("state");   // expected fields of the answer

    QTest::newRow("position") << QByteArray(R"({"cmd":"location","lat":31.2304,"lon":121.4737})") << true
                              << QByteArray(R"({"lat":31.2304,"lon":121.4737,"services":true})");
    QTest::newRow("services off") << QByteArray(R"({"cmd":"location","services":false})") << true
                                  << QByteArray(R"({"services":false,"refused":false,"noFix":false})");
    QTest::newRow("refused and no fix") << QByteArray(R"({"cmd":"location","refused":true,"noFix":true})") << true
                                        << QByteArray(R"({"refused":true,"noFix":true,"services":true})");
    QTest::newRow("state only") << QByteArray(R"({"cmd":"location"})") << true
                                << QByteArray(R"({"lat":39.908722,"lon":116.397499})");
    QTest::newRow("latitude alone") << QByteArray(R"({"cmd":"location","lat":31})") << false << QByteArray();
    QTest::newRow("out of range") << QByteArray(R"({"cmd":"location","lat":95,"lon":0})") << false << QByteArray();
    QTest::newRow("text for a number") << QByteArray(R"({"cmd":"location","lat":"31","lon":"121"})") << false
                                       << QByteArray();
    // The coordinate here is valid by itself. It is the wrongly typed switch that must make the
    // whole command fail, leaving the coordinate untouched.
    QTest::newRow("switch not a flag") << QByteArray(R"({"cmd":"location","lat":1,"lon":2,"noFix":"yes"})")
                                       << false << QByteArray();
}

void TestUiShakeDevices::locationCommand()
{
    QFETCH(QByteArray, request);
    QFETCH(bool, ok);
    QFETCH(QByteArray, state);

    const QJsonObject answer = run(parse(request));
    QCOMPARE(answer.value(u"ok"_s).toBool(), ok);
    if (!ok) {
        QVERIFY(!answer.value(u"error"_s).toString().isEmpty());
        // Nothing half-applied.
        QCOMPARE(LocationServices::shared().simulatedCoordinate(), LocationServices::defaultCoordinate());
        return;
    }
    const QJsonObject expected = parse(state);
    // A field missing from the answer reads as undefined and so fails the comparison. Additional
    // fields in the answer are ignored.
    for (auto it = expected.begin(); it != expected.end(); ++it)
        QCOMPARE(answer.value(it.key()), it.value());
    const LocationServices& s = LocationServices::shared();
    // The answer is compared with the service as well, so a reply that merely echoes the request
    // does not pass.
    QCOMPARE(s.simulatedCoordinate().latitude(), answer.value(u"lat"_s).toDouble());
    QCOMPARE(s.locationServicesEnabled(), answer.value(u"services"_s).toBool());
    QCOMPARE(s.permissionRefused(), answer.value(u"refused"_s).toBool());
    QCOMPARE(s.noFix(), answer.value(u"noFix"_s).toBool());
}

void TestUiShakeDevices::networkCommand_data()
{
    QTest::addColumn<QString>("type");   // "-": no "type" field
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");

    // What the probe reports with no simulated type set: the real network where the platform can
    // tell, and WiFi otherwise. The expected value therefore depends on the machine that runs the
    // test.
    const int platform = NetworkStatusProbe::shared().hasPlatformBackend()
        ? int(NetworkStatusProbe::shared().networkType())
        : int(NetworkStatusProbe::WiFi);
    QTest::newRow("offline") << u"offline"_s << true << 0;
    QTest::newRow("wifi") << u"wifi"_s << true << 1;
    QTest::newRow("mobile") << u"mobile"_s << true << 2;
    QTest::newRow("back to the platform") << u"platform"_s << true << platform;
    QTest::newRow("current") << u"-"_s << true << platform;
    // The value is a filler, since the test returns before reading it when the command is refused.
    QTest::newRow("unknown") << u"satellite"_s << false << 0;
}

void TestUiShakeDevices::networkCommand()
{
    QFETCH(QString, type);
    QFETCH(bool, ok);
    QFETCH(int, value);

    // The dash row sends no type field at all, which makes the command a plain query.
    QJsonObject request{{u"cmd"_s, u"network"_s}};
    if (type != u"-"_s)
        request.insert(u"type"_s, type);
    QSignalSpy changed(&NetworkStatusProbe::shared(), &NetworkStatusProbe::networkTypeChanged);
    const int before = int(NetworkStatusProbe::shared().networkType());
    const QJsonObject answer = run(request);
    QCOMPARE(answer.value(u"ok"_s).toBool(), ok);
    if (!ok)
        return;
    QCOMPARE(answer.value(u"value"_s).toInt(), value);
    QCOMPARE(int(NetworkStatusProbe::shared().networkType()), value);
    QCOMPARE(answer.value(u"type"_s).toString(), NetworkStatusProbe::typeName(NetworkStatusProbe::Type(value)));
    // The signal must come once for a real change and not at all otherwise. On a machine already
    // on WiFi, the wifi row expects 0 signals and the mobile row expects 1.
    QCOMPARE(changed.size(), before == value ? 0 : 1);
}

void TestUiShakeDevices::shakeCommand_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<bool>("ok");

    QTest::newRow("default trace") << QByteArray(R"({"cmd":"shake"})") << true;
    QTest::newRow("shipped trace by name") << QByteArray(R"({"cmd":"shake","trace":"gentle.csv"})") << true;
    // The adjacent literals join at compile time around the source directory, giving one JSON
    // string with the full path to walking.csv. The directory goes in unescaped.
    QTest::newRow("trace by path") << QByteArray(R"({"cmd":"shake","trace":")" TUMOPAY_SOURCE_DIR
                                                 R"(/resources/traces/walking.csv"})")
                                   << true;
    QTest::newRow("missing trace") << QByteArray(R"({"cmd":"shake","trace":"/nonexistent/x.csv"})") << false;
    QTest::newRow("trace not text") << QByteArray(R"({"cmd":"shake","trace":3})") << false;
}

void TestUiShakeDevices::shakeCommand()
{
    QFETCH(QByteArray, request);
    QFETCH(bool, ok);

    const QJsonObject answer = run(parse(request));
    QCOMPARE(answer.value(u"ok"_s).toBool(), ok);
    // Playing must match the result: an accepted command has already started its trace when it
    // answers, and a refused one has started nothing.
    QCOMPARE(AccelerometerSource::sharedAccelerometer().isPlayingTrace(), ok);
    if (!ok)
        QVERIFY(!answer.value(u"error"_s).toString().isEmpty());
    // Without a wait flag the trace would run on after the answer, so it is stopped before the
    // next row.
    AccelerometerSource::sharedAccelerometer().stopTrace();
}

// With the wait flag the answer is held until the trace has ended. The command is therefore run
// directly, with a callback into an optional, because run() would return its pending object.
void TestUiShakeDevices::shakeCommandWaitsForTheTrace()
{
    AccelerometerSource& source = AccelerometerSource::sharedAccelerometer();
    QObject receiver;
    int samples = 0;
    source.setReceiver(&receiver, [&](const AccelerationSample&) { ++samples; });
    std::optional<QJsonObject> answer;
    AutomationServer::execute(parse(R"({"cmd":"shake","trace":"gentle.csv","wait":true})"),
                              [&](const QJsonObject& a) { answer = a; });
    // No answer yet although the trace is already playing, which is what sets this apart from the
    // plain command.
    QVERIFY(!answer);
    QVERIFY(source.isPlayingTrace());
    QTRY_VERIFY(answer.has_value());
    QVERIFY(answer->value(u"ok"_s).toBool());
    QVERIFY(!source.isPlayingTrace());
    const auto gentle = ShakeTrace::load(AccelerometerSource::shippedTracePath(u"gentle.csv"_s));
    // By the time the answer arrives, the receiver must have been given at least every sample in
    // the file.
    QVERIFY(samples >= int(gentle->samples().size()));
}

// Works in both directions. Changes made by automation commands have to show up in the open panel,
// and changes made in the panel have to reach the services.
void TestUiShakeDevices::simulatorControls()
{
    SimulatorPanel panel;
    panel.show();

    auto* shake = panel.findChild<QPushButton*>(u"m_pShakeButton"_s);
    QVERIFY(shake);
    QTest::mouseClick(shake, Qt::LeftButton);
    QVERIFY(AccelerometerSource::sharedAccelerometer().isPlayingTrace());
    AccelerometerSource::sharedAccelerometer().stopTrace();

    // The location control shows what automation set, and sets it back.
    run(parse(R"({"cmd":"location","lat":22.5431,"lon":114.0579,"services":false})"));
    auto* lat = panel.findChild<QDoubleSpinBox*>(u"m_pLatitudeField"_s);
    auto* servicesOff = panel.findChild<QCheckBox*>(u"m_pServicesOffBox"_s);
    QVERIFY(lat && servicesOff);
    // A spin box rounds its value to its number of decimals, so this exact match needs a field
    // with at least four of them.
    QCOMPARE(lat->value(), 22.5431);
    QVERIFY(servicesOff->isChecked());
    // The command left the box ticked, so this click clears it and turns the services back on. The
    // switches take effect on the click, without the apply button.
    servicesOff->click();
    QVERIFY(LocationServices::shared().locationServicesEnabled());
    lat->setValue(-12.5);
    QTest::mouseClick(panel.findChild<QPushButton*>(u"m_pApplyButton"_s), Qt::LeftButton);
    // The latitude comes from the field and the longitude is still the one set by the command, so
    // applying must not lose the part that was not edited.
    QCOMPARE(LocationServices::shared().simulatedCoordinate(), QGeoCoordinate(-12.5, 114.0579));
    panel.findChild<QCheckBox*>(u"m_pRefusedBox"_s)->click();
    QVERIFY(LocationServices::shared().permissionRefused());
    panel.findChild<QCheckBox*>(u"m_pNoFixBox"_s)->click();
    QVERIFY(LocationServices::shared().noFix());

    auto* network = panel.findChild<QComboBox*>(u"m_pNetworkBox"_s);
    QVERIFY(network);
    run(parse(R"({"cmd":"network","type":"mobile"})"));
    QCOMPARE(network->currentData().toInt(), int(NetworkStatusProbe::Mobile));
    // Emitted by hand because a combo box sends activated just for a choice made by the user, not
    // when its index is set from code.
    Q_EMIT network->activated(network->findData(int(NetworkStatusProbe::NoNetwork)));
    QCOMPARE(NetworkStatusProbe::shared().networkType(), NetworkStatusProbe::NoNetwork);
}

// Here the window exists before install() is called, so the call has to reach windows that are
// already open and still leave each with a single shortcut.
void TestUiShakeDevices::shortcutShakes()
{
    PhoneWindow window;
    DeviceSimulation::install();
    QWidget* desktop = window.desktopWindow();
    desktop->show();
    QVERIFY(QTest::qWaitForWindowExposed(desktop));
    const auto shortcuts = desktop->findChildren<QShortcut*>(u"shakeShortcut"_s);
    QCOMPARE(shortcuts.size(), 1);
    QCOMPARE(shortcuts.first()->key(), DeviceSimulation::shakeShortcut());

    desktop->activateWindow();
    // Shortcuts are matched against the active window, so the key press has to wait until the
    // window has become active.
    QVERIFY(QTest::qWaitForWindowActive(desktop));
    // The keys are written out here, not taken from shakeShortcut(), so a new key combination has
    // to be changed in this line as well.
    QTest::keyClick(desktop, Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(AccelerometerSource::sharedAccelerometer().isPlayingTrace());
    AccelerometerSource::sharedAccelerometer().stopTrace();
}

QTEST_MAIN(TestUiShakeDevices)
#include "test_ui_shake_devices.moc"
