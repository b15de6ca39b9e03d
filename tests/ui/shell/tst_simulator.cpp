// The simulator panel, the registry features add their controls to, its
// event log, screenshots, routes and automation commands.

#include "core/common/eventlog.h"
#include "core/common/profile.h"
#include "platform/automation/automationserver.h"
#include "platform/automation/automationwidgets.h"
#include "platform/location/locationservices.h"
#include "platform/simulator/eventlogview.h"
#include "platform/simulator/routeplayer.h"
#include "platform/simulator/simulator.h"
#include "platform/simulator/simulatorcommands.h"
#include "platform/simulator/simulatorpanel.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QNmeaPositionInfoSource>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Turns the callback into a return value, for commands that answer before execute() returns.
// Without an answer by then the object is empty and its "ok" reads as false.
QJsonObject run(const QJsonObject& request)
{
    QJsonObject answer;
    AutomationServer::execute(request, [&answer](const QJsonObject& a) { answer = a; });
    return answer;
}

// write() returns the number of bytes taken, or -1 on an error, so a partial write counts as
// failure too.
bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}
} // namespace

// The event log, location services, route player and panel registry are shared by the process, so
// init() and cleanup() bring them back to a known state around each test. m_dir lasts for the
// whole run and holds every profile and route file.
class TestSimulator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void controlAddedBeforeThePanelAppearsInIt();
    void factoryMakesAControlForEveryPanel();
    void screenshotGoesToTheProfileUnlessAFolderWasChosen();
    void eventLogShowsWhatCameBeforeAndAfter();
    void eventsCommandFilters();
    void walkMovesThePhone();
    void replayGoesThroughEveryFix_data();
    void replayGoesThroughEveryFix();
    void csvRoutesAreChecked_data();
    void csvRoutesAreChecked();
    void routeCommandRefusesBadInput_data();
    void routeCommandRefusesBadInput();

private:
    QTemporaryDir m_dir;
};

void TestSimulator::initTestCase()
{
    QVERIFY(m_dir.isValid());
    SimulatorCommands::install();
}

void TestSimulator::init()
{
    // The counter is static and goes up for each data row as well, so no two runs share a profile:
    // profile1, profile2 and so on. A folder chosen in one test therefore can't reach another.
    static int n = 0;
    Profile::setCurrentDirectory(m_dir.filePath(u"profile%1"_s.arg(++n)));
    // Several tests compare exact numbers of events or look at the last one, so the log must start
    // empty.
    EventLog::shared().clear();
    LocationServices::shared().resetForTests();
}

// Also runs after a failed test, which may have left a route playing. The registered phone screen
// was a local of the test and no longer exists, so its pointer is dropped before anything can use
// it.
void TestSimulator::cleanup()
{
    Simulator::reset();
    AutomationWidgets::setPhoneScreen(nullptr);
    RoutePlayer::shared().stop();
}

void TestSimulator::controlAddedBeforeThePanelAppearsInIt()
{
    // The QPointer turns null when the button is deleted, which is how the end of the test sees
    // that the panel owned it.
    QPointer<QPushButton> shake = new QPushButton(u"摇一摇"_s);
    shake->setObjectName(u"shakeControl"_s);
    Simulator::addControl(shake);
    QVERIFY(!Simulator::panel());
    {
        // The panel registers itself on construction and takes in the control that was waiting.
        // The block ends its life before the last two checks.
        SimulatorPanel panel;
        QCOMPARE(Simulator::panel(), &panel);
        QCOMPARE(panel.findChild<QPushButton*>(u"shakeControl"_s), shake.data());
        // Added while the panel exists: straight in.
        auto* network = new QLabel(u"网络"_s);
        Simulator::addControl(network);
        QVERIFY(panel.isAncestorOf(network));
    }
    // The panel owned it.
    QVERIFY(!shake);
    QVERIFY(!Simulator::panel());
}

void TestSimulator::factoryMakesAControlForEveryPanel()
{
    // This panel exists before the factory does, so adding the factory must call it at once. The
    // second panel calls it again, and made goes from 1 to 2.
    SimulatorPanel first;
    int made = 0;
    // A widget can have only one parent, so a control wanted in several panels has to be made anew
    // for each. The parent passed in becomes its owner.
    Simulator::addControlFactory([&made](QWidget* parent) {
        ++made;
        auto* b = new QPushButton(u"位置"_s, parent);
        b->setObjectName(u"locationControl"_s);
        return b;
    });
    QCOMPARE(made, 1);
    QVERIFY(first.findChild<QPushButton*>(u"locationControl"_s));
    SimulatorPanel second;
    QCOMPARE(made, 2);
    QVERIFY(second.findChild<QPushButton*>(u"locationControl"_s));
}

void TestSimulator::screenshotGoesToTheProfileUnlessAFolderWasChosen()
{
    QWidget screen;
    screen.resize(320, 480);
    screen.show();
    // Tells the panel which widget to capture; it must be set before the first screenshot.
    AutomationWidgets::setPhoneScreen(&screen);
    auto panel = std::make_unique<SimulatorPanel>();
    panel->show();
    auto* status = panel->findChild<QLabel*>(u"simulatorStatus"_s);
    auto* folderLabel = panel->findChild<QLabel*>(u"screenshotFolderLabel"_s);

    // By default the profile's screenshots/, whatever the current directory.
    const QString profileShots = QDir(Profile::current().directory()).filePath(u"screenshots"_s);
    QCOMPARE(panel->screenshotFolder(), profileShots);
    QVERIFY(folderLabel->text().contains(profileShots));
    QTest::mouseClick(panel->findChild<QPushButton*>(u"screenshotButton"_s), Qt::LeftButton);
    QStringList files = QDir(profileShots).entryList({u"tumopay-*.png"_s});
    QCOMPARE(files.size(), 1);
    // The 320 by 480 screen is saved with two pixels to the point, hence 640 by 960.
    QCOMPARE(QImage(QDir(profileShots).filePath(files.first())).size(), QSize(640, 960));
    QVERIFY(status->text().contains(QDir(profileShots).filePath(files.first())));

    // Two in the same second get two files.
    const QString second = panel->saveScreenshot();
    QVERIFY(!second.isEmpty());
    QCOMPARE(QDir(profileShots).entryList({u"tumopay-*.png"_s}).size(), 2);

    // A chosen folder is kept in the profile, for the next start too.
    const QString chosen = m_dir.filePath(u"chosen"_s);
    panel->setScreenshotFolder(chosen);
    QVERIFY(folderLabel->text().contains(chosen));
    // The new panel is built before the old one is destroyed. status and folderLabel pointed into
    // the old one and may not be used from here on, so the status label is looked up again below.
    panel = std::make_unique<SimulatorPanel>();
    QCOMPARE(panel->screenshotFolder(), chosen);
    const QString file = panel->saveScreenshot();
    QCOMPARE(QFileInfo(file).absolutePath(), chosen);
    QVERIFY(QFileInfo::exists(file));
    // Saving also reports an event, and its "path" field must be the same path the call returned.
    QCOMPARE(EventLog::shared().entries().last().fields.value(u"path"_s).toString(), file);

    // A folder that cannot be made: said, nothing saved.
    const QString blocker = m_dir.filePath(u"a-file"_s);
    // A plain file stands where the parent folder would have to be, so creating "shots" below it
    // fails on any platform and for any user.
    QVERIFY(writeFile(blocker, "x"));
    panel->setScreenshotFolder(blocker + u"/shots"_s);
    QVERIFY(panel->saveScreenshot().isEmpty());
    QVERIFY(panel->findChild<QLabel*>(u"simulatorStatus"_s)->text().contains(u"失败"_s));
}

void TestSimulator::eventLogShowsWhatCameBeforeAndAfter()
{
    // Reported before the panel exists: the view must fill itself from the log as well as follow
    // new events.
    EventLog::report(EventLog::Kind::Location, u"定位成功 22.540000, 114.050000"_s);
    SimulatorPanel panel;
    EventLogView* view = panel.eventLog();
    QVERIFY(view);
    EventLog::report(EventLog::Kind::Answer, u"应答 qryReceiveAccount: 000 (8 ms)"_s);
    const QStringList lines = view->lines();
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.at(0).endsWith(u"  定位成功 22.540000, 114.050000"_s));
    QVERIFY(lines.at(1).endsWith(u"  应答 qryReceiveAccount: 000 (8 ms)"_s));
    // Time first: "12:03:04.512".
    QVERIFY(QTime::fromString(lines.at(1).left(12), u"HH:mm:ss.zzz"_s).isValid());

    // Numbers 0 to kMaxLines + 9 come on top of the two earlier lines. The view must keep exactly
    // kMaxLines of them, and since the last is still kMaxLines + 9, it is the oldest that go.
    for (int i = 0; i < EventLogView::kMaxLines + 10; ++i)
        EventLog::report(EventLog::Kind::Shake, QString::number(i));
    QCOMPARE(view->lines().size(), EventLogView::kMaxLines);
    QVERIFY(view->lines().last().endsWith(QString::number(EventLogView::kMaxLines + 9)));
}

void TestSimulator::eventsCommandFilters()
{
    EventLog::report(EventLog::Kind::Shake, u"摇一摇已识别"_s);
    EventLog::report(EventLog::Kind::Answer, u"应答 a: 000 (1 ms)"_s, {{u"code"_s, u"000"_s}});
    EventLog::report(EventLog::Kind::Answer, u"应答 b: 400 (2 ms)"_s, {{u"code"_s, u"400"_s}});

    const QJsonObject all = run({{u"cmd"_s, u"events"_s}});
    QVERIFY(all.value(u"ok"_s).toBool());
    QCOMPARE(all.value(u"events"_s).toArray().size(), 3);
    // The mark a client passes back as "after" to get only newer events.
    const double last = all.value(u"last"_s).toDouble();

    const QJsonObject answers = run({{u"cmd"_s, u"events"_s}, {u"kind"_s, u"answer"_s}});
    QCOMPARE(answers.value(u"events"_s).toArray().size(), 2);
    // The event's extra fields appear directly in its JSON object, and the filtered events keep
    // the order in which they were reported.
    QCOMPARE(answers.value(u"events"_s).toArray().at(1).toObject().value(u"code"_s).toString(), u"400"_s);

    EventLog::report(EventLog::Kind::Sound, u"播放声音 tumo_audio_start.mp3"_s);
    const QJsonObject later = run({{u"cmd"_s, u"events"_s}, {u"after"_s, last}});
    // Three events came before the mark and one after it, so only the sound may be returned.
    QCOMPARE(later.value(u"events"_s).toArray().size(), 1);
    QCOMPARE(later.value(u"events"_s).toArray().first().toObject().value(u"kind"_s).toString(), u"sound"_s);

    // An unknown kind and a mark that is not a number are refused, not treated as a filter that
    // matches nothing.
    QVERIFY(!run({{u"cmd"_s, u"events"_s}, {u"kind"_s, u"weather"_s}}).value(u"ok"_s).toBool());
    QVERIFY(!run({{u"cmd"_s, u"events"_s}, {u"after"_s, u"x"_s}}).value(u"ok"_s).toBool());
}

void TestSimulator::walkMovesThePhone()
{
    LocationServices& services = LocationServices::shared();
    const QGeoCoordinate start(22.54, 114.05);
    services.setSimulatedCoordinate(start);
    // Bearing 0 is due north, so only the latitude should grow. The small tolerance on the
    // longitude below allows for rounding in the calculation.
    const QJsonObject answer = run({{u"cmd"_s, u"route"_s}, {u"walk"_s, QJsonObject{{u"bearing"_s, 0}, {u"speed"_s, 20}}}});
    QVERIFY2(answer.value(u"ok"_s).toBool(), qPrintable(answer.value(u"error"_s).toString()));
    QCOMPARE(answer.value(u"mode"_s).toString(), u"walking"_s);
    // Northwards, by the time that passed: at least two ticks' worth.
    QTRY_VERIFY_WITH_TIMEOUT(services.simulatedCoordinate().distanceTo(start) >= 35.0, 10000);
    const QGeoCoordinate now = services.simulatedCoordinate();
    QVERIFY(now.latitude() > start.latitude());
    QVERIFY(qAbs(now.longitude() - start.longitude()) < 1e-6);
    QVERIFY(run({{u"cmd"_s, u"route"_s}, {u"stop"_s, true}}).value(u"mode"_s).toString() == u"stopped"_s);
    const QGeoCoordinate stopped = services.simulatedCoordinate();
    // Waits longer than one tick, so a timer still running after the stop would move the phone and
    // fail the comparison.
    QTest::qWait(RoutePlayer::kWalkTickMs + 200);
    QCOMPARE(services.simulatedCoordinate(), stopped);
}

// All three files hold the same three positions, so the test can expect 3 fixes and the same end
// point for each.
void TestSimulator::replayGoesThroughEveryFix_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("csv with header and seconds") << u"route.csv"_s
                                                  << QByteArray("lat,lon,seconds\n22.540000,114.050000,0\n"
                                                                "22.541000,114.051000,1\n22.542000,114.052000,2\n");
    // The blank line inside must be skipped and not count as a fix or an error.
    QTest::newRow("csv without seconds") << u"plain.csv"_s
                                         << QByteArray("22.540000,114.050000\n\n22.541000,114.051000\n"
                                                       "22.542000,114.052000\n");
    QByteArray nmea;
    // The second argument is the time in seconds, the counterpart of the CSV's third column.
    nmea += RoutePlayer::rmcSentence(QGeoCoordinate(22.54, 114.05), 0);
    nmea += RoutePlayer::rmcSentence(QGeoCoordinate(22.541, 114.051), 1);
    nmea += RoutePlayer::rmcSentence(QGeoCoordinate(22.542, 114.052), 2);
    QTest::newRow("nmea") << u"route.nmea"_s << nmea;
}

void TestSimulator::replayGoesThroughEveryFix()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    const QString file = m_dir.filePath(fileName);
    QVERIFY(writeFile(file, content));
    // Attached before the replay starts, so that the first move is counted too.
    QSignalSpy moves(&LocationServices::shared(), &LocationServices::simulationChanged);

    const QJsonObject answer = run({{u"cmd"_s, u"route"_s}, {u"replay"_s, file}});
    QVERIFY2(answer.value(u"ok"_s).toBool(), qPrintable(answer.value(u"error"_s).toString()));
    QCOMPARE(answer.value(u"mode"_s).toString(), u"replaying"_s);
    RoutePlayer& player = RoutePlayer::shared();
    // The fixes are spread over time, so this polls with a generous limit.
    QTRY_COMPARE_WITH_TIMEOUT(player.fixesPlayed(), 3, 15000);
    const QGeoCoordinate last = LocationServices::shared().simulatedCoordinate();
    // NMEA writes degrees and decimal minutes with a limited number of digits, so the position is
    // compared to within a metre and not exactly.
    QVERIFY2(last.distanceTo(QGeoCoordinate(22.542, 114.052)) < 1.0, qPrintable(last.toString()));
    QVERIFY(moves.count() >= 3);
    // It ends by itself once the file is done, and says so.
    QTRY_COMPARE_WITH_TIMEOUT(player.mode(), RoutePlayer::Mode::Stopped, 15000);
    QVERIFY(EventLog::shared().entries().last().text.contains(u"回放结束, 3"_s));
}

void TestSimulator::csvRoutesAreChecked_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("error");   // empty: accepted
    QTest::newRow("fine") << QByteArray("1,2\n3,4") << QString();
    QTest::newRow("comment") << QByteArray("# walk\n1,2") << QString();
    QTest::newRow("empty") << QByteArray("") << u"no position"_s;
    QTest::newRow("header only") << QByteArray("lat,lon\n") << u"no position"_s;
    QTest::newRow("text in the middle") << QByteArray("1,2\nx,y\n") << u"line 2"_s;
    QTest::newRow("latitude out of range") << QByteArray("91,2\n") << u"line 1"_s;
    QTest::newRow("negative seconds") << QByteArray("1,2,-3\n") << u"seconds"_s;
    // 1e12 is a valid number, so this row is about the upper limit and not about parsing.
    QTest::newRow("seconds too far") << QByteArray("1,2,1e12\n") << u"seconds"_s;
}

void TestSimulator::csvRoutesAreChecked()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, error);
    QString said;
    const auto nmea = RoutePlayer::nmeaFromCsv(csv, &said);
    if (error.isEmpty()) {
        QVERIFY2(nmea.has_value(), qPrintable(said));
        // Every sentence is one a real NMEA source reads as a fix.
        for (const QByteArray& line : nmea->split('\n')) {
            // Splitting leaves an empty piece after a final line break, which is no sentence.
            if (line.trimmed().isEmpty())
                continue;
            QVERIFY(line.startsWith("$GPRMC,"));
            const qsizetype star = line.indexOf('*');
            quint8 sum = 0;
            // An NMEA checksum is the XOR of the characters between '$' and '*', both left out.
            // With '*' at index s these are s - 1 characters starting at 1.
            for (char c : line.mid(1, star - 1))
                sum ^= quint8(c);
            // The checksum takes two hex digits, so a sum of 5 has to appear as "05".
            QCOMPARE(line.mid(star + 1, 2).toUpper(), QByteArray::number(sum, 16).toUpper().rightJustified(2, '0'));
        }
    } else {
        QVERIFY(!nmea);
        QVERIFY2(said.contains(error), qPrintable(said));
    }
}

// The rows leave out "cmd", which the test adds. They cover a missing, a zero and a wrongly typed
// value, a file that isn't there, and two actions in one request.
void TestSimulator::routeCommandRefusesBadInput_data()
{
    QTest::addColumn<QJsonObject>("request");
    QTest::newRow("walk without speed") << QJsonObject{{u"walk"_s, QJsonObject{{u"bearing"_s, 90}}}};
    QTest::newRow("walk standing still") << QJsonObject{{u"walk"_s, QJsonObject{{u"bearing"_s, 90}, {u"speed"_s, 0}}}};
    QTest::newRow("walk as text") << QJsonObject{{u"walk"_s, QJsonObject{{u"bearing"_s, u"north"_s}, {u"speed"_s, 1}}}};
    QTest::newRow("no such file") << QJsonObject{{u"replay"_s, u"/nonexistent/route.nmea"_s}};
    QTest::newRow("two at once") << QJsonObject{{u"stop"_s, true}, {u"replay"_s, u"a.csv"_s}};
}

void TestSimulator::routeCommandRefusesBadInput()
{
    QFETCH(QJsonObject, request);
    request.insert(u"cmd"_s, u"route"_s);
    const QJsonObject answer = run(request);
    QVERIFY(!answer.value(u"ok"_s).toBool());
    QVERIFY(!answer.value(u"error"_s).toString().isEmpty());
    // cleanup() stopped the player after the previous row, so any other mode here means the
    // refused request started something.
    QCOMPARE(RoutePlayer::shared().mode(), RoutePlayer::Mode::Stopped);
}

QTEST_MAIN(TestSimulator)
#include "tst_simulator.moc"
