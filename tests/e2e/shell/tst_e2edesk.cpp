// scripts/run as a person starts it on a machine without a display: the
// bank, two phones side by side on a virtual display of its own, each with an
// automation socket; what the simulator's event log records; the phone's
// restart; and a stop in order.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
// A value set in the environment wins over the path compiled in. An empty value counts as unset,
// because qEnvironmentVariable returns an empty string for both.
QString buildDir()
{
    const QString env = qEnvironmentVariable("TUMOPAY_BUILD_DIR");
    return env.isEmpty() ? QStringLiteral(TUMOPAY_BUILD_DIR) : env;
}
QString sourceDir()
{
    const QString env = qEnvironmentVariable("TUMOPAY_SOURCE_DIR");
    return env.isEmpty() ? QStringLiteral(TUMOPAY_SOURCE_DIR) : env;
}

// One phone's automation socket.
class Phone
{
public:
    // Tries again and again until the server accepts or ms runs out, since the socket file may not
    // exist yet while the phone is starting. The path is kept for reconnect(), and a new
    // QLocalSocket drops whatever an earlier connection left behind.
    bool connect(const QString& path, int ms = 20000)
    {
        m_path = path;
        m_socket = std::make_unique<QLocalSocket>();
        return QTest::qWaitFor(
            [this] {
                m_socket->connectToServer(m_path);
                return m_socket->waitForConnected(100);
            },
            ms);
    }

    // Sends one JSON object ended by a newline and blocks until a line comes back, so requests and
    // answers stay in step. On a timeout or a closed connection the result is an empty object, in
    // which value("ok").toBool() is false; callers can therefore test the answer without a
    // separate error path.
    QJsonObject cmd(const QString& name, QJsonObject fields = {})
    {
        fields.insert(u"cmd"_s, name);
        m_socket->write(QJsonDocument(fields).toJson(QJsonDocument::Compact) + '\n');
        m_socket->flush();
        QByteArray answer;
        // The 30 s apply to each wait for data, not to the whole answer. They are longer than the
        // 20 s that waitForHome() lets the phone wait, so the phone's own "not found" answer
        // arrives before this side gives up.
        while (!answer.contains('\n') && m_socket->waitForReadyRead(30000))
            answer += m_socket->readAll();
        return QJsonDocument::fromJson(answer.left(answer.indexOf('\n'))).object();
    }

    // The first event after `after` of kind whose fields hold every value of match.
    QJsonObject waitForEvent(const QString& kind, const QJsonObject& match, int ms = 20000, double after = 0)
    {
        // Stays empty when nothing matches in time, which callers test with isEmpty().
        QJsonObject found;
        (void)QTest::qWaitFor(
            [&] {
                // Asks for the list afresh on each round, so an event logged before the call is
                // found as well as one still to come. With after left at 0, as the tests here
                // leave it, the order of action and waiting does not matter.
                const QJsonArray events = cmd(u"events"_s, {{u"kind"_s, kind}, {u"after"_s, after}}).value(u"events"_s).toArray();
                for (const QJsonValue& v : events) {
                    const QJsonObject e = v.toObject();
                    bool all = true;
                    // QJsonValue compares type as well as value: the boolean true does not match
                    // the string "true". An empty match accepts the first event of the kind.
                    for (auto it = match.begin(); it != match.end(); ++it)
                        all = all && e.value(it.key()) == it.value();
                    if (all) {
                        found = e;
                        return true;
                    }
                }
                return false;
            },
            ms);
        return found;
    }

    // The home screen, once the launch checks have passed.
    bool waitForHome()
    {
        // The button text shows that the home screen is built, and the missing loading view that
        // the launch checks are over. The second wait is sent only if the first succeeded, so the
        // two together may take up to 40 s.
        return cmd(u"wait"_s, {{u"text"_s, u"付款"_s}, {u"ms"_s, 20000}}).value(u"ok"_s).toBool()
            && cmd(u"wait"_s, {{u"name"_s, u"ZQShakeLoadingView"_s}, {u"gone"_s, true}, {u"ms"_s, 20000}})
                   .value(u"ok"_s)
                   .toBool();
    }

    // Waits for the phone to close the connection (it restarts), then connects again.
    bool reconnect(int ms = 30000)
    {
        // The old connection must be seen to end first; otherwise connect() could reach the phone
        // that is about to go away. The state is tested before waitForDisconnected(), which may
        // not be called on an unconnected socket.
        if (!QTest::qWaitFor([this] { return m_socket->state() == QLocalSocket::UnconnectedState
                                             || m_socket->waitForDisconnected(50); },
                             ms))
            return false;
        // ms counts again from the start here, so the default allows 30 s for the closing and
        // another 30 s for the new connection.
        return connect(m_path, ms);
    }

private:
    QString m_path;
    std::unique_ptr<QLocalSocket> m_socket;
};

bool alive(qint64 pid)
{
    // Signal 0 delivers nothing and only checks that the process exists. The test for pid > 0
    // matters because kill() takes 0 and negative numbers as process groups, and a window answer
    // without a "pid" field gives 0.
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}
} // namespace

// Each test starts a desk of its own in a fresh data folder through startDesk() and talks to the
// two phones over their sockets. A QVERIFY that fails inside startDesk() leaves that function
// only, so the tests ask currentTestFailed() before they go on.
class TestE2EDesk : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void bothPhonesWholeSideBySide_data();
    void bothPhonesWholeSideBySide();
    void eventLogFollowsAShakeAFixAndARequest();
    void restartKeepsTheProcessAndTheProfile();
    void onePhoneEndingEndsTheRun();

private:
    void startDesk(const QString& size);
    // Ends the run as Ctrl-C in its terminal would; true when all ended in order.
    void interrupt();

    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<QProcess> m_run;
    QByteArray m_stdout;
    Phone m_payer;
    Phone m_payee;
};

void TestE2EDesk::cleanup()
{
    // Runs after failed tests too, when scripts/run and its children may still be up. The negative
    // pid addresses the whole process group, which exists because startDesk() calls setsid().
    // SIGKILL follows if 20 s of SIGTERM did not end the run.
    if (m_run && m_run->state() != QProcess::NotRunning) {
        ::kill(-pid_t(m_run->processId()), SIGTERM);
        if (!m_run->waitForFinished(20000))
            ::kill(-pid_t(m_run->processId()), SIGKILL);
        m_run->waitForFinished(5000);
    }
    // The data folder goes last: its destructor deletes the files that the programs of the run
    // were using.
    m_run.reset();
    m_data.reset();
}

void TestE2EDesk::startDesk(const QString& size)
{
    m_data = std::make_unique<QTemporaryDir>();
    QVERIFY(m_data->isValid());
    // Both phones have accepted the terms before.
    for (const QString& phone : {u"payer"_s, u"payee"_s}) {
        const QString dir = m_data->filePath(u"tumopay/phones/"_s + phone);
        QVERIFY(QDir().mkpath(dir));
        QFile ini(dir + u"/preferences.ini"_s);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[General]\nZQTumoPay_HideProtocolView=true\n");
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With these set, the programs could find the developer's own display or a forced Qt platform,
    // and the run would no longer be that of a machine without a display.
    for (const QString& name : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s, u"XDG_RUNTIME_DIR"_s})
        env.remove(name);
    // Sends the phones' profiles and the bank's log into the temporary folder, so the preferences
    // written above are the ones read, and interrupt() finds the log there.
    env.insert(u"XDG_DATA_HOME"_s, m_data->path());
    env.insert(u"TUMOPAY_BUILD_DIR"_s, buildDir());
    m_run = std::make_unique<QProcess>();
    m_run->setProcessEnvironment(env);
    m_run->setWorkingDirectory(m_data->path());
    // A process group of its own, as a terminal's foreground job has.
    m_run->setChildProcessModifier([] { ::setsid(); });
    m_run->start(sourceDir() + u"/scripts/run"_s, {u"--xvfb"_s, size});
    QVERIFY2(m_run->waitForStarted(10000), qPrintable(m_run->errorString()));
    // The test object lives through all the tests, so text from an earlier run would otherwise
    // satisfy the search for "Ctrl-C" at once.
    m_stdout.clear();
    const bool up = QTest::qWaitFor(
        [this] {
            m_stdout += m_run->readAllStandardOutput();
            // The hint about Ctrl-C marks the end of the start. A script that exits early also
            // ends the wait, which is why the state is checked again below.
            return m_stdout.contains("Ctrl-C") || m_run->state() != QProcess::Running;
        },
        60000);
    if (!up || m_run->state() != QProcess::Running) {
        m_run->waitForFinished(1000);
        QFAIL(qPrintable(u"scripts/run did not come up:\n%1\n%2"_s.arg(QString::fromUtf8(m_stdout),
                                                                        QString::fromUtf8(m_run->readAllStandardError()))));
    }

    const QString text = QString::fromUtf8(m_stdout);
    // \S+ takes the unbroken text in front of the file name: from "payer: /tmp/a/payer.sock" it
    // captures "/tmp/a/payer.sock".
    const QRegularExpressionMatch payer = QRegularExpression(u"(\\S+/payer\\.sock)"_s).match(text);
    const QRegularExpressionMatch payee = QRegularExpression(u"(\\S+/payee\\.sock)"_s).match(text);
    QVERIFY2(payer.hasMatch() && payee.hasMatch(), qPrintable(text));
    QVERIFY(text.contains(u"virtual display"_s));
    QVERIFY(m_payer.connect(payer.captured(1)));
    QVERIFY(m_payee.connect(payee.captured(1)));
    for (Phone* p : {&m_payer, &m_payee})
        QVERIFY(p->waitForHome());
}

void TestE2EDesk::interrupt()
{
    // The pids are asked for while the phones can still answer; after the signal their sockets are
    // gone.
    const qint64 payerPid = qint64(m_payer.cmd(u"window"_s).value(u"pid"_s).toDouble());
    const qint64 payeePid = qint64(m_payee.cmd(u"window"_s).value(u"pid"_s).toDouble());
    QVERIFY(alive(payerPid) && alive(payeePid));
    ::kill(-pid_t(m_run->processId()), SIGINT);
    QVERIFY(m_run->waitForFinished(30000));
    const QByteArray errors = m_run->readAllStandardError();
    // 130 is the shell convention for a program ended by SIGINT: 128 + 2.
    QCOMPARE(m_run->exitCode(), 130);
    // The display stayed until the phones had ended.
    QVERIFY2(!errors.contains("X11") && !errors.contains("XIO"), errors.constData());
    // The script has already exited here, so a phone still alive would have been left behind by
    // it.
    QVERIFY(!alive(payerPid));
    QVERIFY(!alive(payeePid));
    QFile log(m_data->filePath(u"tumopay/sandbox/sandbox.log"_s));
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The bank writes this as its last line when it stops in order. trimmed() removes the line
    // break that would defeat endsWith().
    QVERIFY(log.readAll().trimmed().endsWith("tumopay-sandbox stopped"));
}

void TestE2EDesk::bothPhonesWholeSideBySide_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("zoom");
    // startDesk() passes the display size and no zoom, so the expected zoom is what the phones
    // must arrive at by themselves.
    QTest::newRow("1280x1024") << u"1280x1024"_s << 100;
    QTest::newRow("1920x1080") << u"1920x1080"_s << 150;
}

void TestE2EDesk::bothPhonesWholeSideBySide()
{
    QFETCH(QString, size);
    QFETCH(int, zoom);
    startDesk(size);
    if (QTest::currentTestFailed())
        return;

    auto rect = [](const QJsonObject& o) {
        return QRect(o.value(u"x"_s).toInt(), o.value(u"y"_s).toInt(), o.value(u"w"_s).toInt(), o.value(u"h"_s).toInt());
    };
    const QJsonObject payer = m_payer.cmd(u"window"_s);
    const QJsonObject payee = m_payee.cmd(u"window"_s);
    for (const QJsonObject& w : {payer, payee}) {
        QVERIFY2(w.value(u"whole"_s).toBool(), QJsonDocument(w).toJson().constData());
        QCOMPARE(w.value(u"zoom"_s).toInt(), zoom);
    }
    const QRect left = rect(payer.value(u"frame"_s).toObject());
    const QRect right = rect(payee.value(u"frame"_s).toObject());
    // right() is x + width - 1, so windows that touch still pass: one at x 0 and 320 wide has
    // right() 319, and its neighbour may start at 320. The second check also fixes the order, with
    // the payer on the left.
    QVERIFY(!left.intersects(right));
    QVERIFY(left.right() < right.left());

    // The whole virtual display, for a person to look at.
    const QString shot = buildDir() + u"/test-output/desk-%1.png"_s.arg(size);
    const QJsonObject grabbed = m_payer.cmd(u"deskshot"_s, {{u"path"_s, shot}});
    QVERIFY2(grabbed.value(u"ok"_s).toBool(), QJsonDocument(grabbed).toJson().constData());
    const QImage image(shot);
    QCOMPARE(u"%1x%2"_s.arg(image.width()).arg(image.height()), size);
    // Both status bars are black at the top of each phone (below the menu
    // bar, between the network and the clock), in screen pixels.
    const qreal ratio = payer.value(u"devicePixelRatio"_s).toDouble();
    for (const QRect& frame : {left, right}) {
        // Frames are in logical units and the picture in screen pixels, hence the factor. For a
        // frame at 0,0 and a ratio of 1.5 the point 100,33 becomes 150,49.5, which toPoint()
        // rounds to 150,50.
        const QPoint bar = (QPointF(frame.x() + 100, frame.y() + 30 + 3) * ratio).toPoint();
        QCOMPARE(image.pixelColor(bar), QColor(Qt::black));
    }

    interrupt();
}

void TestE2EDesk::eventLogFollowsAShakeAFixAndARequest()
{
    startDesk(u"1920x1080"_s);
    if (QTest::currentTestFailed())
        return;
    // At start: a position fix.
    const QJsonObject fix = m_payee.waitForEvent(u"location"_s, {{u"fix"_s, true}});
    QVERIFY2(!fix.isEmpty(), "no position fix in the log");
    QVERIFY(fix.value(u"text"_s).toString().startsWith(u"定位成功 "_s));
    QVERIFY(qAbs(fix.value(u"lat"_s).toDouble() - 22.54) < 0.001);

    // A request with its answer code and time.
    QVERIFY(m_payee.cmd(u"tap"_s, {{u"text"_s, u"收款"_s}}).value(u"ok"_s).toBool());
    QVERIFY(!m_payee.waitForEvent(u"request"_s, {{u"interface"_s, u"qryReceiveAccount"_s}, {u"sent"_s, true}}).isEmpty());
    const QJsonObject answer = m_payee.waitForEvent(u"answer"_s, {{u"interface"_s, u"qryReceiveAccount"_s}});
    // Also catches a missing answer event: an empty object gives an empty code, which is not
    // "000".
    QCOMPARE(answer.value(u"code"_s).toString(), u"000"_s);
    QVERIFY(answer.value(u"ms"_s).toDouble() >= 0);
    QVERIFY(answer.value(u"text"_s).toString().startsWith(u"应答 qryReceiveAccount: 000 ("_s));

    // A shake on the receive screen: recognised, the sound, the announcement.
    QVERIFY(m_payee.cmd(u"wait"_s, {{u"name"_s, u"m_pPayeeShakeView"_s}, {u"ms"_s, 20000}}).value(u"ok"_s).toBool());
    QJsonObject shake;
    // One shake may go unrecognised, so up to three are made, each with 3 s to show up in the log.
    // The loop ends at the first one found.
    for (int attempt = 0; attempt < 3 && shake.isEmpty(); ++attempt) {
        QVERIFY(m_payee.cmd(u"shake"_s, {{u"wait"_s, true}}).value(u"ok"_s).toBool());
        shake = m_payee.waitForEvent(u"shake"_s, {{u"text"_s, u"摇一摇已识别"_s}}, 3000);
    }
    QVERIFY2(!shake.isEmpty(), "no shake recognised");
    QVERIFY(!m_payee.waitForEvent(u"sound"_s, {{u"sound"_s, u"tumo_audio_start.mp3"_s}}).isEmpty());
    const QJsonObject announced = m_payee.waitForEvent(u"answer"_s, {{u"interface"_s, u"sendReceiveRequest"_s}}, 30000);
    QCOMPARE(announced.value(u"code"_s).toString(), u"000"_s);
    interrupt();
}

void TestE2EDesk::restartKeepsTheProcessAndTheProfile()
{
    startDesk(u"1280x1024"_s);
    if (QTest::currentTestFailed())
        return;
    const QJsonObject before = m_payer.cmd(u"window"_s);
    const qint64 pid = qint64(before.value(u"pid"_s).toDouble());
    const QJsonObject restart = m_payer.cmd(u"restart"_s);
    QVERIFY(restart.value(u"ok"_s).toBool());
    const QStringList arguments = restart.value(u"arguments"_s).toVariant().toStringList();
    // The new phone needs the profile to keep its settings and the automation option to open the
    // socket that reconnect() waits for.
    QVERIFY(arguments.contains(u"--profile"_s));
    QVERIFY(arguments.contains(u"--automation"_s));

    // The old phone closes its socket; the new one, in the same process, opens it again.
    QVERIFY(m_payer.reconnect());
    QVERIFY(m_payer.waitForHome());
    const QJsonObject after = m_payer.cmd(u"window"_s);
    QCOMPARE(qint64(after.value(u"pid"_s).toDouble()), pid);
    QVERIFY(after.value(u"whole"_s).toBool());
    QCOMPARE(after.value(u"zoom"_s).toInt(), before.value(u"zoom"_s).toInt());
    // A restart must not be taken for a phone that ended, which would stop the whole run as
    // onePhoneEndingEndsTheRun() shows.
    QCOMPARE(m_run->state(), QProcess::Running);
    interrupt();
}

void TestE2EDesk::onePhoneEndingEndsTheRun()
{
    startDesk(u"1280x1024"_s);
    if (QTest::currentTestFailed())
        return;
    const qint64 payerPid = qint64(m_payer.cmd(u"window"_s).value(u"pid"_s).toDouble());
    const qint64 payeePid = qint64(m_payee.cmd(u"window"_s).value(u"pid"_s).toDouble());
    // Its window closes (the same as the end of its event loop).
    ::kill(pid_t(payeePid), SIGTERM);
    QVERIFY(m_run->waitForFinished(30000));
    // Closing a phone is an ordinary end, unlike the 130 after Ctrl-C.
    QCOMPARE(m_run->exitCode(), 0);
    QVERIFY(!alive(payerPid));
    const QByteArray errors = m_run->readAllStandardError();
    QVERIFY2(!errors.contains("X11"), errors.constData());
}

QTEST_MAIN(TestE2EDesk)
#include "tst_e2edesk.moc"
