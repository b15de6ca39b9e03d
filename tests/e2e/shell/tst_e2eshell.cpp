// The real tumopay program, driven through its automation socket and the
// developer tool, as a tester would.

#include "fixtures/e2e/phoneprocess.h"
#include "fixtures/e2e/sandboxprocess.h"

#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The programs under test are looked up below this folder. A non-empty environment value replaces
// the compiled-in path.
QString buildDir()
{
    const QString env = qEnvironmentVariable("TUMOPAY_BUILD_DIR");
    return env.isEmpty() ? QStringLiteral(TUMOPAY_BUILD_DIR) : env;
}
QString clientPath() { return buildDir() + QStringLiteral("/src/app/tumopay"); }
QString cliPath() { return buildDir() + QStringLiteral("/tools/cli/tumopay-cli"); }

// Returns the first match in the order of the tree, or an empty object. A widget without the key
// reads as an empty string, so value should not be empty.
QJsonObject findIn(const QJsonArray& widgets, const QString& key, const QString& value)
{
    for (const QJsonValue& v : widgets) {
        if (v.toObject().value(key).toString() == value)
            return v.toObject();
    }
    return {};
}

// Missing fields count as 0, so the frame of a widget that was not found is empty and fails a
// comparison with a real one.
QRect frameOf(const QJsonObject& w)
{
    return QRect(w.value(QStringLiteral("x")).toInt(), w.value(QStringLiteral("y")).toInt(),
                 w.value(QStringLiteral("w")).toInt(), w.value(QStringLiteral("h")).toInt());
}
} // namespace

// One bank serves all the tests, while init() gives each test, and each data row, a new folder.
// Tests that need a running phone call start() and then talk to it through send(); the others
// start a program themselves and look at its exit code and output.
class TestE2EShell : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void homeScreenAndDrawerThroughTheSocket();
    void cliSendsOneCommand();
    void terminationSignalEndsTheEventLoop();
    void badOptionsExitWithAnError_data();
    void badOptionsExitWithAnError();
    void helpAndVersionWithoutADisplay_data();
    void helpAndVersionWithoutADisplay();
    void noDisplayIsAClearError();
    void zoomFromTheCommandLine_data();
    void zoomFromTheCommandLine();

private:
    void start(const QStringList& extra = {});
    QJsonObject send(const QJsonObject& request);

    SandboxProcess m_bank;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_client;
    std::unique_ptr<QLocalSocket> m_socket;
    QString m_socketPath;
};

void TestE2EShell::initTestCase()
{
    // The launch checks ask the bank before the home screen can be used.
    QString error;
    // When this fails, Qt Test skips the test functions, since a phone could not get through its
    // launch checks.
    QVERIFY2(m_bank.start(&error), qPrintable(error));
}

void TestE2EShell::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Unix socket paths have a small length limit, which a one-letter name helps to stay under.
    // The file itself is created by the phone, not here.
    m_socketPath = m_dir->filePath(QStringLiteral("s"));
}

void TestE2EShell::cleanup()
{
    // The connection is dropped before the phone is told to end. Tests that never called start()
    // have neither a socket nor a client, and both steps then do nothing.
    m_socket.reset();
    if (m_client) {
        m_client->terminate();
        if (!m_client->waitForFinished(5000))
            m_client->kill();
        // Collects the process after kill(), so that QProcess is not destroyed while it still
        // runs. If the phone has already ended, this returns at once.
        m_client->waitForFinished(5000);
    }
    m_client.reset();
}

void TestE2EShell::start(const QStringList& extra)
{
    // Has to come before the program starts and must name the same profile folder as the --profile
    // option below, or the phone would read a profile in which the terms are not accepted.
    PhoneProcess::acceptTerms(m_dir->filePath(QStringLiteral("profile")));
    m_client = std::make_unique<QProcess>();
    // The phone's error output goes straight to that of the test, where it helps to explain a
    // failure. It therefore cannot be read back through m_client.
    m_client->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The extra options come last, after the fixed ones, so a data row can add to the command line
    // without repeating it.
    m_client->start(clientPath(), QStringList{QStringLiteral("--platform"), QStringLiteral("offscreen"), QStringLiteral("--automation"),
                                              m_socketPath, QStringLiteral("--profile"), m_dir->filePath(QStringLiteral("profile")),
                                              QStringLiteral("--config"), m_bank.clientJson()}
                                      + extra);
    QVERIFY2(m_client->waitForStarted(10000), qPrintable(m_client->errorString()));
    m_socket = std::make_unique<QLocalSocket>();
    // The socket is there once the program has started listening.
    QVERIFY(QTest::qWaitFor(
        [this] {
            m_socket->connectToServer(m_socketPath);
            // Also ends the wait when the phone has exited, rather than trying for the full 20 s.
            // The comparison that follows tells the two outcomes apart.
            return m_socket->waitForConnected(100) || m_client->state() != QProcess::Running;
        },
        20000));
    QCOMPARE(m_client->state(), QProcess::Running);
    // The home screen is up when its buttons are and the launch checks have passed.
    const QJsonObject up = send({{QStringLiteral("cmd"), QStringLiteral("wait")},
                                 {QStringLiteral("text"), QStringLiteral("付款")},
                                 {QStringLiteral("ms"), 10000}});
    QVERIFY2(up.value(QStringLiteral("ok")).toBool(), QJsonDocument(up).toJson().constData());
    // The buttons exist while the launch checks still run, so their text alone is not enough: the
    // loading view must be gone before a test taps anything.
    const QJsonObject checked = send({{QStringLiteral("cmd"), QStringLiteral("wait")},
                                      {QStringLiteral("name"), QStringLiteral("ZQShakeLoadingView")},
                                      {QStringLiteral("gone"), true},
                                      {QStringLiteral("ms"), 10000}});
    QVERIFY2(checked.value(QStringLiteral("ok")).toBool(), QJsonDocument(checked).toJson().constData());
}

// One request, one answer, each on a line of its own. Without a complete line in time the loop
// ends and the result is normally an empty object, which the callers see as "ok" being false.
QJsonObject TestE2EShell::send(const QJsonObject& request)
{
    m_socket->write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    m_socket->flush();
    QByteArray answer;
    while (!answer.contains('\n') && m_socket->waitForReadyRead(15000))
        answer += m_socket->readAll();
    return QJsonDocument::fromJson(answer.left(answer.indexOf('\n'))).object();
}

void TestE2EShell::homeScreenAndDrawerThroughTheSocket()
{
    start();
    if (QTest::currentTestFailed())
        return;
    const QJsonObject tree = send({{QStringLiteral("cmd"), QStringLiteral("tree")}});
    QVERIFY(tree.value(QStringLiteral("ok")).toBool());
    const QJsonArray widgets = tree.value(QStringLiteral("widgets")).toArray();

    const QJsonObject banner = findIn(widgets, QStringLiteral("image"), QStringLiteral("home_icon_norvane1.png"));
    QVERIFY(!banner.isEmpty());
    // bottom() is y + height - 1, so one is added to get the first row below the picture. The
    // buttons are measured from there and follow the banner if its height changes.
    const int buttonsTop = frameOf(banner).bottom() + 1;
    // The three buttons share a width of 320 with gaps of 2: 105 + 2 + 106 + 2 + 105. The first
    // covers 0 to 104, the second 107 to 212 and the third 215 to 319.
    const struct { QString title; QRect frame; } buttons[] = {
        {QStringLiteral("付款"), QRect(0, buttonsTop, 105, 90)},
        {QStringLiteral("收款"), QRect(107, buttonsTop, 106, 90)},
        {QStringLiteral("记录查询"), QRect(215, buttonsTop, 105, 90)},
    };
    for (const auto& b : buttons) {
        const QJsonObject w = findIn(widgets, QStringLiteral("text"), b.title);
        QVERIFY2(!w.isEmpty(), qPrintable(b.title));
        QCOMPARE(frameOf(w), b.frame);
        QVERIFY(w.value(QStringLiteral("enabled")).toBool());
    }
    QCOMPARE(frameOf(findIn(widgets, QStringLiteral("name"), QStringLiteral("settingsButton"))), QRect(0, 20, 36, 32));
    QVERIFY(findIn(widgets, QStringLiteral("name"), QStringLiteral("m_pLogoutButton")).isEmpty());
    // The cover must be absent now, or finding it after the tap would prove nothing.
    QVERIFY(findIn(widgets, QStringLiteral("name"), QStringLiteral("m_pCustomButton")).isEmpty());

    QVERIFY(send({{QStringLiteral("cmd"), QStringLiteral("tap")}, {QStringLiteral("name"), QStringLiteral("settingsButton")}})
                .value(QStringLiteral("ok"))
                .toBool());
    // The drawer opens over some time, so the phone is asked to wait for the cover instead of
    // being looked at once.
    const QJsonObject cover = send({{QStringLiteral("cmd"), QStringLiteral("wait")},
                                    {QStringLiteral("name"), QStringLiteral("m_pCustomButton")},
                                    {QStringLiteral("ms"), 5000}});
    QVERIFY2(cover.value(QStringLiteral("ok")).toBool(), QJsonDocument(cover).toJson().constData());
    // The centre has slid right: the cover starts where the drawer ends.
    QVERIFY(cover.value(QStringLiteral("widget")).toObject().value(QStringLiteral("x")).toInt() > 0);

    // A tap on the cover closes the drawer again, and the cover disappears with it.
    QVERIFY(send({{QStringLiteral("cmd"), QStringLiteral("tap")}, {QStringLiteral("name"), QStringLiteral("m_pCustomButton")}})
                .value(QStringLiteral("ok"))
                .toBool());
    const QJsonObject closed = send({{QStringLiteral("cmd"), QStringLiteral("wait")},
                                     {QStringLiteral("name"), QStringLiteral("m_pCustomButton")},
                                     {QStringLiteral("gone"), true},
                                     {QStringLiteral("ms"), 5000}});
    QVERIFY2(closed.value(QStringLiteral("ok")).toBool(), QJsonDocument(closed).toJson().constData());
    // The first tree is a snapshot from before the drawer opened, so a new one is needed to see
    // where the centre has come to rest.
    const QJsonArray after = send({{QStringLiteral("cmd"), QStringLiteral("tree")}}).value(QStringLiteral("widgets")).toArray();
    // Back at its first position exactly: a centre that stopped a few units short would show here.
    QCOMPARE(frameOf(findIn(after, QStringLiteral("text"), QStringLiteral("付款"))), buttons[0].frame);

    const QString shot = m_dir->filePath(QStringLiteral("home.png"));
    QVERIFY(send({{QStringLiteral("cmd"), QStringLiteral("screenshot")}, {QStringLiteral("path"), shot}})
                .value(QStringLiteral("ok"))
                .toBool());
    // Twice the logical screen of 320 x 568.
    QCOMPARE(QImage(shot).size(), QSize(640, 1136));
}

// The tool opens a connection of its own while the one from start() stays open, so the phone has
// to serve both.
void TestE2EShell::cliSendsOneCommand()
{
    start();
    if (QTest::currentTestFailed())
        return;
    QProcess cli;
    cli.start(cliPath(), {QStringLiteral("ui"), m_socketPath, QStringLiteral(R"({"cmd":"tap","text":"没有这个"})")});
    QVERIFY(cli.waitForFinished(20000));
    // A refused command gives exit code 1 though the tool itself worked, so a shell script can act
    // on it without reading the JSON.
    QCOMPARE(cli.exitCode(), 1);
    const QJsonObject refused = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
    // The default of true makes a missing "ok" fail too: the answer has to say false in so many
    // words.
    QCOMPARE(refused.value(QStringLiteral("ok")).toBool(true), false);
    // The error must name the text that was looked for, so a tester can see which command went
    // wrong.
    QVERIFY(refused.value(QStringLiteral("error")).toString().contains(QStringLiteral("没有这个")));

    // The same QProcess can be started again because the first run has finished.
    cli.start(cliPath(), {QStringLiteral("ui"), m_socketPath, QStringLiteral(R"({"cmd":"tree"})")});
    QVERIFY(cli.waitForFinished(20000));
    QCOMPARE(cli.exitCode(), 0);
    const QJsonObject tree = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
    QVERIFY(!findIn(tree.value(QStringLiteral("widgets")).toArray(), QStringLiteral("text"), QStringLiteral("收款")).isEmpty());
}

void TestE2EShell::terminationSignalEndsTheEventLoop()
{
    start();
    if (QTest::currentTestFailed())
        return;
    // Ended like a closed window (the termination steps run), not killed.
    m_client->terminate();
    QVERIFY(m_client->waitForFinished(10000));
    QCOMPARE(m_client->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_client->exitCode(), 0);
}

void TestE2EShell::badOptionsExitWithAnError_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // A number outside the allowed ones and a word that is no number at all must lead to the same
    // message.
    QTest::newRow("screen height") << QStringList{QStringLiteral("--screen"), QStringLiteral("600")} << QStringLiteral("--screen must be 568 or 480");
    QTest::newRow("screen text") << QStringList{QStringLiteral("--screen"), QStringLiteral("tall")} << QStringLiteral("--screen must be 568 or 480");
    QTest::newRow("missing config") << QStringList{QStringLiteral("--config"), QStringLiteral("/nonexistent/deployment.json")}
                                    << QStringLiteral("cannot open deployment configuration");
    // An existing regular file, so no folder can be made or used at this path.
    QTest::newRow("profile is a file") << QStringList{QStringLiteral("--profile"), QStringLiteral("/proc/version")}
                                       << QStringLiteral("cannot use profile folder '/proc/version'");
    QTest::newRow("stray argument") << QStringList{QStringLiteral("extra")} << QStringLiteral("unexpected argument 'extra'");
    QTest::newRow("zoom") << QStringList{QStringLiteral("--zoom"), QStringLiteral("120")} << QStringLiteral("--zoom must be 75, 100, 150, 200 or fit");
    QTest::newRow("side") << QStringList{QStringLiteral("--side"), QStringLiteral("up")} << QStringLiteral("--side must be left or right");
}

void TestE2EShell::badOptionsExitWithAnError()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QProcess client;
    // The bad options follow a good --profile. In the row that gives --profile twice, the expected
    // message names the second path, so the later value has to be the one that counts.
    client.start(clientPath(), QStringList{QStringLiteral("--platform"), QStringLiteral("offscreen"), QStringLiteral("--profile"),
                                           m_dir->filePath(QStringLiteral("profile"))} + arguments);
    // A phone that accepted the option would go on running, and this wait would fail after 20 s.
    QVERIFY(client.waitForFinished(20000));
    // Code 2 stands for a command line or setup that cannot be used, as in
    // noDisplayIsAClearError(), and differs from the 0 of an ordinary end.
    QCOMPARE(client.exitCode(), 2);
    const QString err = QString::fromUtf8(client.readAllStandardError());
    QVERIFY2(err.contains(message), qPrintable(err));
}

namespace {
// The environment of a machine without a display.
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too: a value such as offscreen would let the program start without a
    // display and hide the case under test.
    for (const QString& name : {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("QT_QPA_PLATFORM")})
        env.remove(name);
    return env;
}
} // namespace

void TestE2EShell::helpAndVersionWithoutADisplay_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("argument");
    const QString sandbox = buildDir() + QStringLiteral("/sandbox/tumopay-sandbox");
    // Three arguments for three programs give nine rows. The row name holds both, so a failure
    // shows which pair it was.
    for (const QString& argument : {QStringLiteral("--help"), QStringLiteral("-h"), QStringLiteral("--version")}) {
        QTest::addRow("tumopay %s", qPrintable(argument)) << clientPath() << argument;
        QTest::addRow("tumopay-sandbox %s", qPrintable(argument)) << sandbox << argument;
        QTest::addRow("tumopay-cli %s", qPrintable(argument)) << cliPath() << argument;
    }
}

void TestE2EShell::helpAndVersionWithoutADisplay()
{
    QFETCH(QString, program);
    QFETCH(QString, argument);
    QProcess p;
    // Help and version must be answered before anything needs a display, so even the graphical
    // program has to exit normally here.
    p.setProcessEnvironment(withoutDisplay());
    p.start(program, {argument});
    QVERIFY(p.waitForFinished(20000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    const QString name = QFileInfo(program).fileName();
    if (argument == QStringLiteral("--version")) {
        // The space after the name matters: "tumopay " does not match a line that starts with
        // "tumopay-cli".
        QVERIFY2(out.startsWith(name + QStringLiteral(" ")), qPrintable(out));
        return;
    }
    QVERIFY2(out.startsWith(QStringLiteral("usage: ") + name), qPrintable(out));
    QVERIFY(out.contains(QStringLiteral("--help")));
    QVERIFY(out.contains(QStringLiteral("--version")));
    // One line per option or command: its name, then what it does; nothing
    // wrapped onto a line of its own.
    int entries = 0;
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        // Three leading spaces mean text wrapped from the line above. Exactly two mark an entry,
        // and other lines, such as headings and blank ones, are passed over.
        QVERIFY2(!line.startsWith(QStringLiteral("   ")), qPrintable(line));
        if (!line.startsWith(QStringLiteral("  ")))
            continue;
        ++entries;
        // Looks for the double space between name and description, starting after the indent. In "
        // --help  show this" it is found at 8. A name without a description gives -1 and fails.
        QVERIFY2(line.indexOf(QStringLiteral("  "), 2) > 2, qPrintable(line));
    }
    // Guards against a help text with no indented lines, for which the checks in the loop would
    // never run.
    QVERIFY(entries >= 3);
}

void TestE2EShell::noDisplayIsAClearError()
{
    QProcess p;
    p.setProcessEnvironment(withoutDisplay());
    // No --platform here, so Qt would choose one that needs a display. The profile still points
    // into the test's folder and not at the user's own.
    p.start(clientPath(), {QStringLiteral("--profile"), m_dir->filePath(QStringLiteral("profile"))});
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 2);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // The message has to name the cause and also the option that gets round it.
    QVERIFY2(err.contains(QStringLiteral("there is no display")) && err.contains(QStringLiteral("--platform offscreen")),
             qPrintable(err));
}

void TestE2EShell::zoomFromTheCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<double>("ratio");
    // No zoom option at all: the value the phone uses by itself on the offscreen platform.
    QTest::newRow("offscreen default: 2x") << QStringList{} << 200 << 2.0;
    QTest::newRow("150") << QStringList{QStringLiteral("--zoom"), QStringLiteral("150")} << 150 << 1.5;
    // The form with an equals sign must work as well as the two separate words of the other rows.
    QTest::newRow("100") << QStringList{QStringLiteral("--zoom=100")} << 100 << 1.0;
    // The offscreen screen is 800 x 600: two windows fit at no step.
    QTest::newRow("fit") << QStringList{QStringLiteral("--zoom"), QStringLiteral("fit")} << 75 << 0.75;
}

void TestE2EShell::zoomFromTheCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, zoom);
    QFETCH(double, ratio);
    start(arguments);
    if (QTest::currentTestFailed())
        return;
    const QJsonObject window = send({{QStringLiteral("cmd"), QStringLiteral("window")}});
    QVERIFY2(window.value(QStringLiteral("ok")).toBool(), QJsonDocument(window).toJson().constData());
    QCOMPARE(window.value(QStringLiteral("zoom")).toInt(), zoom);
    // The ratio is the zoom divided by 100, so 150 gives 1.5. Checking both shows that the zoom
    // was applied to the window and not just stored.
    QCOMPARE(window.value(QStringLiteral("devicePixelRatio")).toDouble(), ratio);
    // Screenshots stay at 2x whatever the zoom.
    const QString shot = m_dir->filePath(QStringLiteral("zoomed.png"));
    QVERIFY(send({{QStringLiteral("cmd"), QStringLiteral("screenshot")}, {QStringLiteral("path"), shot}})
                .value(QStringLiteral("ok"))
                .toBool());
    // Were the picture taken at the window's own ratio, a zoom of 75 would give 240 x 426 for the
    // 320 x 568 screen.
    QCOMPARE(QImage(shot).size(), QSize(640, 1136));
}

QTEST_MAIN(TestE2EShell)
#include "tst_e2eshell.moc"
