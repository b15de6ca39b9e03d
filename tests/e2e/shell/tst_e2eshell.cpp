// The real tumopay program, driven through its automation socket and the
// developer tool, as a tester would.

#include "fixtures/e2e/phoneprocess.h"
#include "fixtures/e2e/sandboxprocess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
QString buildDir()
{
    const QString env = qEnvironmentVariable("TUMOPAY_BUILD_DIR");
    return env.isEmpty() ? QStringLiteral(TUMOPAY_BUILD_DIR) : env;
}
QString clientPath() { return buildDir() + QStringLiteral("/src/app/tumopay"); }
QString cliPath() { return buildDir() + QStringLiteral("/tools/cli/tumopay-cli"); }

QJsonObject findIn(const QJsonArray& widgets, const QString& key, const QString& value)
{
    for (const QJsonValue& v : widgets) {
        if (v.toObject().value(key).toString() == value)
            return v.toObject();
    }
    return {};
}

QRect frameOf(const QJsonObject& w)
{
    return QRect(w.value(QStringLiteral("x")).toInt(), w.value(QStringLiteral("y")).toInt(),
                 w.value(QStringLiteral("w")).toInt(), w.value(QStringLiteral("h")).toInt());
}
} // namespace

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

private:
    void start();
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
    QVERIFY2(m_bank.start(&error), qPrintable(error));
}

void TestE2EShell::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_socketPath = m_dir->filePath(QStringLiteral("s"));
}

void TestE2EShell::cleanup()
{
    m_socket.reset();
    if (m_client) {
        m_client->terminate();
        if (!m_client->waitForFinished(5000))
            m_client->kill();
        m_client->waitForFinished(5000);
    }
    m_client.reset();
}

void TestE2EShell::start()
{
    PhoneProcess::acceptTerms(m_dir->filePath(QStringLiteral("profile")));
    m_client = std::make_unique<QProcess>();
    m_client->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_client->start(clientPath(), {QStringLiteral("--platform"), QStringLiteral("offscreen"), QStringLiteral("--automation"),
                                   m_socketPath, QStringLiteral("--profile"), m_dir->filePath(QStringLiteral("profile")),
                                   QStringLiteral("--config"), m_bank.clientJson()});
    QVERIFY2(m_client->waitForStarted(10000), qPrintable(m_client->errorString()));
    m_socket = std::make_unique<QLocalSocket>();
    // The socket is there once the program has started listening.
    QVERIFY(QTest::qWaitFor(
        [this] {
            m_socket->connectToServer(m_socketPath);
            return m_socket->waitForConnected(100) || m_client->state() != QProcess::Running;
        },
        20000));
    QCOMPARE(m_client->state(), QProcess::Running);
    // The home screen is up when its buttons are and the launch checks have passed.
    const QJsonObject up = send({{QStringLiteral("cmd"), QStringLiteral("wait")},
                                 {QStringLiteral("text"), QStringLiteral("付款")},
                                 {QStringLiteral("ms"), 10000}});
    QVERIFY2(up.value(QStringLiteral("ok")).toBool(), QJsonDocument(up).toJson().constData());
    const QJsonObject checked = send({{QStringLiteral("cmd"), QStringLiteral("wait")},
                                      {QStringLiteral("name"), QStringLiteral("ZQShakeLoadingView")},
                                      {QStringLiteral("gone"), true},
                                      {QStringLiteral("ms"), 10000}});
    QVERIFY2(checked.value(QStringLiteral("ok")).toBool(), QJsonDocument(checked).toJson().constData());
}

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
    const int buttonsTop = frameOf(banner).bottom() + 1;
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
    QVERIFY(findIn(widgets, QStringLiteral("name"), QStringLiteral("m_pCustomButton")).isEmpty());

    QVERIFY(send({{QStringLiteral("cmd"), QStringLiteral("tap")}, {QStringLiteral("name"), QStringLiteral("settingsButton")}})
                .value(QStringLiteral("ok"))
                .toBool());
    const QJsonObject cover = send({{QStringLiteral("cmd"), QStringLiteral("wait")},
                                    {QStringLiteral("name"), QStringLiteral("m_pCustomButton")},
                                    {QStringLiteral("ms"), 5000}});
    QVERIFY2(cover.value(QStringLiteral("ok")).toBool(), QJsonDocument(cover).toJson().constData());
    // The centre has slid right: the cover starts where the drawer ends.
    QVERIFY(cover.value(QStringLiteral("widget")).toObject().value(QStringLiteral("x")).toInt() > 0);

    QVERIFY(send({{QStringLiteral("cmd"), QStringLiteral("tap")}, {QStringLiteral("name"), QStringLiteral("m_pCustomButton")}})
                .value(QStringLiteral("ok"))
                .toBool());
    const QJsonObject closed = send({{QStringLiteral("cmd"), QStringLiteral("wait")},
                                     {QStringLiteral("name"), QStringLiteral("m_pCustomButton")},
                                     {QStringLiteral("gone"), true},
                                     {QStringLiteral("ms"), 5000}});
    QVERIFY2(closed.value(QStringLiteral("ok")).toBool(), QJsonDocument(closed).toJson().constData());
    const QJsonArray after = send({{QStringLiteral("cmd"), QStringLiteral("tree")}}).value(QStringLiteral("widgets")).toArray();
    QCOMPARE(frameOf(findIn(after, QStringLiteral("text"), QStringLiteral("付款"))), buttons[0].frame);

    const QString shot = m_dir->filePath(QStringLiteral("home.png"));
    QVERIFY(send({{QStringLiteral("cmd"), QStringLiteral("screenshot")}, {QStringLiteral("path"), shot}})
                .value(QStringLiteral("ok"))
                .toBool());
    QCOMPARE(QImage(shot).size(), QSize(640, 1136));
}

void TestE2EShell::cliSendsOneCommand()
{
    start();
    if (QTest::currentTestFailed())
        return;
    QProcess cli;
    cli.start(cliPath(), {QStringLiteral("ui"), m_socketPath, QStringLiteral(R"({"cmd":"tap","text":"没有这个"})")});
    QVERIFY(cli.waitForFinished(20000));
    QCOMPARE(cli.exitCode(), 1);
    const QJsonObject refused = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
    QCOMPARE(refused.value(QStringLiteral("ok")).toBool(true), false);
    QVERIFY(refused.value(QStringLiteral("error")).toString().contains(QStringLiteral("没有这个")));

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
    QTest::newRow("screen height") << QStringList{QStringLiteral("--screen"), QStringLiteral("600")} << QStringLiteral("--screen must be 568 or 480");
    QTest::newRow("screen text") << QStringList{QStringLiteral("--screen"), QStringLiteral("tall")} << QStringLiteral("--screen must be 568 or 480");
    QTest::newRow("missing config") << QStringList{QStringLiteral("--config"), QStringLiteral("/nonexistent/deployment.json")}
                                    << QStringLiteral("cannot open deployment configuration");
    QTest::newRow("profile is a file") << QStringList{QStringLiteral("--profile"), QStringLiteral("/proc/version")}
                                       << QStringLiteral("cannot use profile folder '/proc/version'");
    QTest::newRow("stray argument") << QStringList{QStringLiteral("extra")} << QStringLiteral("unexpected argument 'extra'");
}

void TestE2EShell::badOptionsExitWithAnError()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QProcess client;
    client.start(clientPath(), QStringList{QStringLiteral("--platform"), QStringLiteral("offscreen"), QStringLiteral("--profile"),
                                           m_dir->filePath(QStringLiteral("profile"))} + arguments);
    QVERIFY(client.waitForFinished(20000));
    QCOMPARE(client.exitCode(), 2);
    const QString err = QString::fromUtf8(client.readAllStandardError());
    QVERIFY2(err.contains(message), qPrintable(err));
}

QTEST_MAIN(TestE2EShell)
#include "tst_e2eshell.moc"
