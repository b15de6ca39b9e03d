// The settings menu against the real sandbox bank: a real tumopay process,
// driven through its automation socket, opens every row of the side drawer;
// the FAQ comes from the bank; feedback with a picked city reaches the bank
// and its administration command lists it.

#include "core/common/profile.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// The environment variable comes first, the compiled-in macro second; a variable set to nothing
// counts as unset. Both the app and the sandbox binary are found below this directory.
QString buildDir()
{
    const QString env = qEnvironmentVariable("TUMOPAY_BUILD_DIR");
    return env.isEmpty() ? QStringLiteral(TUMOPAY_BUILD_DIR) : env;
}

// Blocks on a local event loop until the reply is finished or 20 seconds are over. The manager
// lives only for this call and takes the reply with it, so the body is copied out first. On
// failure the result may be empty, which the caller's checks have to catch.
QByteArray httpGet(const QString& url)
{
    QNetworkAccessManager nam;
    QNetworkReply* reply = nam.get(QNetworkRequest(QUrl(url)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray data = reply->readAll();
    reply->deleteLater();
    return data;
}

// These must match the bank's entries word for word. Positions matter too: the first marks the
// list as shown, and the fourth, at(3), is the one opened for its picture.
const QStringList kFaqQuestions = {u"什么是摇一摇转账？"_s, u"收款需要登录吗？"_s, u"为什么找不到收款人？"_s,
                                   u"第一次登录为什么要绑定设备？"_s, u"付款请求多久有效？"_s};
} // namespace

class TestE2ESettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void everyRowOpensItsScreen();
    void ratingAndShareFollowTheLaunchConfiguration();
    void faqShowsTheBanksEntries();
    // Qt Test runs the slots in the order declared. This one stays last because it ends on the
    // feedback form, while the others return to the home screen as the next one's openDrawer()
    // needs.
    void feedbackWithAPickedCityReachesTheBank();

private:
    QJsonObject send(const QJsonObject& request);
    QJsonObject cmd(const QString& name, QJsonObject fields = {});
    bool tap(const QString& key, const QString& value);
    bool waitFor(const QString& key, const QString& value, int ms = 15000);
    bool type(const QString& name, const QString& text);
    void openDrawer();
    void back();
    QStringList admin(const QStringList& args);

    QTemporaryDir m_dir;
    // Kept as a member because admin() starts the sandbox binary again on the same state
    // directory.
    QString m_state;
    std::unique_ptr<QProcess> m_sandbox;
    std::unique_ptr<QProcess> m_client;
    std::unique_ptr<QLocalSocket> m_socket;
    QString m_root;
};

// Starts the sandbox first, since the client needs its client.json, then the client, then the
// connection to its automation socket. Both processes serve all the tests, so what one test
// changes in them is still there for the next.
void TestE2ESettings::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_state = m_dir.filePath(u"state"_s);
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    // Read before close(), after which the number is gone. Closing frees the port that the system
    // picked, so the sandbox can listen on it.
    const int port = probe.serverPort();
    probe.close();

    m_sandbox = std::make_unique<QProcess>();
    m_sandbox->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_sandbox->start(buildDir() + u"/sandbox/tumopay-sandbox"_s,
                     {u"--state"_s, m_state, u"--listen"_s, u"127.0.0.1:%1"_s.arg(port), u"--quiet"_s});
    QVERIFY2(m_sandbox->waitForStarted(10000), qPrintable(m_sandbox->errorString()));
    const QString clientJson = m_state + u"/client.json"_s;
    // Ends on the file or on the death of the process, whichever comes first; the state check
    // below tells the two apart.
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(clientJson) || m_sandbox->state() != QProcess::Running; }, 20000));
    QCOMPARE(m_sandbox->state(), QProcess::Running);
    m_root = u"http://127.0.0.1:%1"_s.arg(port);

    // The phone has accepted the terms of use before.
    const QString profile = m_dir.filePath(u"phone"_s);
    // The preference is set and synchronized in the client's profile before that process starts.
    // The test then switches to another directory and leaves this one to the client.
    Profile::setCurrentDirectory(profile);
    Profile::current().setPreference(u"ZQTumoPay_HideProtocolView"_s, true);
    Profile::current().synchronize();
    Profile::setCurrentDirectory(m_dir.filePath(u"test"_s));

    const QString socketPath = m_dir.filePath(u"s"_s);
    m_client = std::make_unique<QProcess>();
    m_client->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_client->start(buildDir() + u"/src/app/tumopay"_s, {u"--platform"_s, u"offscreen"_s, u"--automation"_s, socketPath,
                                                          u"--profile"_s, profile, u"--config"_s, clientJson});
    QVERIFY2(m_client->waitForStarted(10000), qPrintable(m_client->errorString()));
    m_socket = std::make_unique<QLocalSocket>();
    QVERIFY(QTest::qWaitFor(
        [this, &socketPath] {
            // Tried again in each round until the client has opened its socket, or has exited.
            m_socket->connectToServer(socketPath);
            return m_socket->waitForConnected(100) || m_client->state() != QProcess::Running;
        },
        20000));
    QCOMPARE(m_client->state(), QProcess::Running);
    QVERIFY(waitFor(u"text"_s, u"收款"_s));
}

// Runs after a failed initTestCase() as well, hence the null check. The client is stopped before
// its bank, politely first and by force after five seconds.
void TestE2ESettings::cleanupTestCase()
{
    m_socket.reset();
    for (auto* p : {m_client.get(), m_sandbox.get()}) {
        if (!p)
            continue;
        p->terminate();
        if (!p->waitForFinished(5000))
            p->kill();
        p->waitForFinished(5000);
    }
}

// Checks only that the client is still alive, so that a crash in one test is reported at the start
// of the next. The home screen itself is left by each test for its successor.
void TestE2ESettings::init()
{
    // Every test starts on the home screen with the drawer closed.
    QVERIFY(!m_client || m_client->state() == QProcess::Running);
}

// Sends one line of JSON and collects the answer up to its line break. If none arrives, the empty
// object makes "ok" read as false in the callers. A wait passed to the client should stay under
// the 30 seconds allowed here, or this side gives up first.
QJsonObject TestE2ESettings::send(const QJsonObject& request)
{
    m_socket->write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    m_socket->flush();
    QByteArray answer;
    while (!answer.contains('\n') && m_socket->waitForReadyRead(30000))
        answer += m_socket->readAll();
    return QJsonDocument::fromJson(answer.left(answer.indexOf('\n'))).object();
}

QJsonObject TestE2ESettings::cmd(const QString& name, QJsonObject fields)
{
    fields.insert(u"cmd"_s, name);
    return send(fields);
}

bool TestE2ESettings::tap(const QString& key, const QString& value)
{
    // Screens slide in for 300 ms; a tap lands where the control has come to rest.
    QTest::qWait(400);
    const QJsonObject answer = cmd(u"tap"_s, {{key, value}});
    if (!answer.value(u"ok"_s).toBool())
        qWarning() << "tap" << value << answer;
    return answer.value(u"ok"_s).toBool();
}

// The client does the waiting and answers when the widget is there or ms has run out. Only a
// failure costs a second request, for the tree that is logged.
bool TestE2ESettings::waitFor(const QString& key, const QString& value, int ms)
{
    const QJsonObject answer = cmd(u"wait"_s, {{key, value}, {u"ms"_s, ms}});
    if (!answer.value(u"ok"_s).toBool()) {
        qWarning() << "wait" << value << answer;
        QStringList shown;
        for (const QJsonValue& v : cmd(u"tree"_s).value(u"widgets"_s).toArray())
            shown << v.toObject().value(u"name"_s).toString() + u'=' + v.toObject().value(u"text"_s).toString();
        qWarning().noquote() << "shown:" << shown.join(u" | "_s);
    }
    return answer.value(u"ok"_s).toBool();
}

bool TestE2ESettings::type(const QString& name, const QString& text)
{
    // As for taps: into the screen that has come to rest, not the one sliding away.
    QTest::qWait(400);
    const QJsonObject answer = cmd(u"type"_s, {{u"name"_s, name}, {u"text"_s, text}});
    if (!answer.value(u"ok"_s).toBool())
        qWarning() << "type" << name << answer;
    return answer.value(u"ok"_s).toBool();
}

// Expects the home screen, where the settings button is. The last pause gives the drawer time to
// finish sliding in after it is first reported.
void TestE2ESettings::openDrawer()
{
    QVERIFY(tap(u"name"_s, u"settingsButton"_s));
    QVERIFY(waitFor(u"name"_s, u"m_pSettingView"_s));
    QTest::qWait(300);
}

// Goes up one level only: from a screen to the drawer, or from an FAQ entry to the list.
void TestE2ESettings::back()
{
    QVERIFY(tap(u"text"_s, u"返回"_s));
}

// Runs the sandbox binary as a command on the state of the bank that is running and returns its
// output lines, without empty ones. A timeout or a nonzero exit code logs the error output and
// gives an empty list, which no caller here takes for a valid answer.
QStringList TestE2ESettings::admin(const QStringList& args)
{
    QProcess p;
    p.start(buildDir() + u"/sandbox/tumopay-sandbox"_s, QStringList{u"--state"_s, m_state} + args);
    if (!p.waitForFinished(20000) || p.exitCode() != 0) {
        qWarning() << "admin" << args << p.readAllStandardError();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

void TestE2ESettings::everyRowOpensItsScreen()
{
    struct Row
    {
        QString title;
        QString shows;
    };
    // Each title is paired with a text that shows its screen has opened. The first pair holds only
    // while no receiving account has been added.
    const Row rows[] = {
        // No receiving account on this phone yet: the setup screen, on the management path.
        {u"收款账户管理"_s, u"立即添加收款账户"_s},
        {u"分享给好友"_s, u"复制下载地址"_s},
        {u"常见问题"_s, kFaqQuestions.first()},
        {u"意见反馈"_s, u"提交反馈"_s},
        {u"关于"_s, u"版本号"_s},
    };
    for (const Row& row : rows) {
        openDrawer();
        QVERIFY2(tap(u"text"_s, row.title), qPrintable(row.title));
        QVERIFY2(waitFor(u"text"_s, row.shows), qPrintable(row.title));
        // The way home has two steps: back to the drawer, recognized by its rating row, then the
        // button that closes it. The settings button must be there again for the next round's
        // openDrawer().
        back();
        // Back in the drawer.
        QVERIFY(waitFor(u"text"_s, u"去评分"_s));
        QVERIFY(tap(u"name"_s, u"m_pCustomButton"_s));
        QVERIFY(waitFor(u"name"_s, u"settingsButton"_s));
    }
}

void TestE2ESettings::ratingAndShareFollowTheLaunchConfiguration()
{
    // Without a launch configuration the deployment's store page opens.
    openDrawer();
    // The phone's banner says what it opened (offscreen, nothing is launched).
    QVERIFY(tap(u"text"_s, u"去评分"_s));
    QVERIFY(waitFor(u"text"_s, m_root + u"/config/suggest"_s));
    QVERIFY(tap(u"text"_s, m_root + u"/config/suggest"_s));   // a tap puts the banner away

    // With the bank's configuration: its rating address, and its QR picture on the share page.
    QByteArray config = httpGet(m_root + u"/config/app_config"_s);
    // Both checks guard the replacement below: if the text were absent, replace() would change
    // nothing and the test would fail later, far from the cause. The '<' ties the match to the end
    // of the element's value.
    QVERIFY(config.contains("IOS_QRCodeImageUrl"));
    // Told apart from the deployment's page by a mark of its own.
    QVERIFY(config.contains("/config/suggest<"));
    config.replace("/config/suggest<", "/config/suggest?from=config<");
    QVERIFY(cmd(u"storeAppConfig"_s, {{u"xml"_s, QString::fromUtf8(config)}}).value(u"ok"_s).toBool());
    // The drawer is still open from the start of the test, so the row can be tapped directly.
    QVERIFY(tap(u"text"_s, u"去评分"_s));
    QVERIFY(waitFor(u"text"_s, m_root + u"/config/suggest?from=config"_s));
    QVERIFY(tap(u"text"_s, m_root + u"/config/suggest?from=config"_s));

    QVERIFY(tap(u"text"_s, u"分享给好友"_s));
    const QString qrUrl = m_root + u"/config/qrcode.png"_s;
    QString shown;
    // Polls the tree for the picture's address. The last value seen stays in shown, so a failure
    // reports which picture was there instead.
    const bool loaded = QTest::qWaitFor(
        [&] {
            for (const QJsonValue& v : cmd(u"tree"_s).value(u"widgets"_s).toArray())
                if (v.toObject().value(u"name"_s).toString() == u"qrCodeImageView"_s)
                    shown = v.toObject().value(u"image"_s).toString();
            return shown == qrUrl;
        },
        20000);
    QVERIFY2(loaded, qPrintable(shown));
    QVERIFY(tap(u"text"_s, u"复制下载地址"_s));
    QVERIFY(waitFor(u"text"_s, u"下载地址复制成功!"_s));
    back();
    QVERIFY(waitFor(u"text"_s, u"去评分"_s));
    QVERIFY(tap(u"name"_s, u"m_pCustomButton"_s));
    QVERIFY(waitFor(u"name"_s, u"settingsButton"_s));
}

void TestE2ESettings::faqShowsTheBanksEntries()
{
    openDrawer();
    QVERIFY(tap(u"text"_s, u"常见问题"_s));
    for (const QString& question : kFaqQuestions)
        QVERIFY2(waitFor(u"text"_s, question), qPrintable(question));
    // The entry with the example picture.
    QVERIFY(tap(u"text"_s, kFaqQuestions.at(3)));
    QVERIFY(waitFor(u"name"_s, u"smsPreviewFaq"_s));
    // Two levels to leave: the entry returns to the question list, and the list to the drawer.
    back();
    QVERIFY(waitFor(u"text"_s, kFaqQuestions.first()));
    back();
    QVERIFY(waitFor(u"text"_s, u"去评分"_s));
    QVERIFY(tap(u"name"_s, u"m_pCustomButton"_s));
    QVERIFY(waitFor(u"name"_s, u"settingsButton"_s));
}

void TestE2ESettings::feedbackWithAPickedCityReachesTheBank()
{
    // The bank must start without feedback, so that the single line listed at the end can only be
    // the one sent here.
    QCOMPARE(admin({u"feedback"_s, u"list"_s}), QStringList{u"no feedback received"_s});
    openDrawer();
    QVERIFY(tap(u"text"_s, u"意见反馈"_s));
    QVERIFY(waitFor(u"name"_s, u"m_pNameTextField"_s));
    QVERIFY(type(u"m_pNameTextField"_s, u"李四"_s));
    QVERIFY(type(u"m_pPhoneNumberTextField"_s, u"13800138002"_s));
    QVERIFY(type(u"m_pEMailTextField"_s, u"lisi@example.com"_s));
    QVERIFY(type(u"m_pContentTextView"_s, u"希望支持按月查看记录\n谢谢"_s));

    QVERIFY(tap(u"text"_s, u"所在城市:"_s));
    QVERIFY(waitFor(u"text"_s, u"选择省份"_s));
    // The rows share the name "placeName", so the search text has to narrow the list before a row
    // is tapped by that name. The joined "江苏苏州" awaited below shows that both picks hit.
    QVERIFY(type(u"searchField"_s, u"江苏"_s));
    QVERIFY(tap(u"name"_s, u"placeName"_s));
    QVERIFY(waitFor(u"text"_s, u"选择城市"_s));
    QVERIFY(type(u"searchField"_s, u"苏州"_s));
    QVERIFY(tap(u"name"_s, u"placeName"_s));
    QVERIFY(waitFor(u"text"_s, u"江苏苏州"_s));

    QVERIFY(tap(u"name"_s, u"confirmButton"_s));
    QVERIFY(waitFor(u"text"_s, u"您的问题已经成功提交，我们将会尽快给您答复，谢谢您对Norvane网站的关心和支持！"_s, 20000));
    QVERIFY(tap(u"text"_s, u"确定"_s));

    const QStringList listed = admin({u"feedback"_s, u"list"_s});
    QCOMPARE(listed.size(), 1);
    const QStringList fields = listed.first().split(u'\t');
    // One line holds eight fields separated by tabs. Fields 1 and 3 were not entered by this test;
    // they are the form's preselected labels. Field 0 is left unchecked.
    QCOMPARE(fields.size(), 8);
    QCOMPARE(fields.at(1), u"建议"_s);
    QCOMPARE(fields.at(2), u"李四"_s);
    QCOMPARE(fields.at(3), u"先生"_s);
    QCOMPARE(fields.at(4), u"13800138002"_s);
    QCOMPARE(fields.at(5), u"lisi@example.com"_s);
    QCOMPARE(fields.at(6), u"江苏苏州"_s);
    // The text keeps its line break, shown escaped on the one line.
    QVERIFY2(fields.at(7).startsWith(u"[用户设备:"_s), qPrintable(fields.at(7)));
    // The doubled backslash stands for one backslash and the letter n in the listing, whereas the
    // text typed above held a real line break. The bracketed device note comes before the user's
    // own words.
    QVERIFY2(fields.at(7).endsWith(u"]希望支持按月查看记录\\n谢谢"_s), qPrintable(fields.at(7)));
    // The form is empty again, but for its two chosen labels.
    QStringList left;
    for (const QJsonValue& v : cmd(u"tree"_s).value(u"widgets"_s).toArray()) {
        const QString name = v.toObject().value(u"name"_s).toString();
        // Matches the name, phone and mail fields, but not "m_pContentTextView", which ends in
        // "View". That one is covered by the last check, which waits for its placeholder to show
        // again.
        if (name.startsWith(u"m_p"_s) && name.endsWith(u"Field"_s) && !v.toObject().value(u"text"_s).toString().isEmpty())
            left << name;
    }
    QVERIFY2(left.isEmpty(), qPrintable(left.join(u", "_s)));
    QVERIFY(waitFor(u"text"_s, u"请输入您要反馈的信息"_s));
}

// Supplies main() and the application object. The moc output is included after it because the test
// class is defined in this source file.
QTEST_MAIN(TestE2ESettings)
#include "tst_e2esettings.moc"
