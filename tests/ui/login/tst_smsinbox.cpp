// The simulator's SMS inbox, its banner and panel list, and the automation
// commands "sms" and "vcode", against a local server playing the sandbox
// bank's tools.

#include "loginfixture.h"

#include "platform/automation/automationserver.h"
#include "platform/automation/automationwidgets.h"
#include "platform/simulator/phonebanner.h"
#include "platform/simulator/sandboxtools.h"
#include "platform/simulator/smsinbox.h"
#include "platform/simulator/smsinboxcontrol.h"
#include "platform/simulator/smssimulation.h"

#include <QJsonArray>
#include <QLabel>
#include <QJsonDocument>
#include <QListWidget>
#include <QNetworkCookie>
#include <QSignalSpy>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {
// The code 483920 in this text is what the masking check searches for.
const QString kOtpText = u"【Norvane银行】您正在绑定设备，手机动态密码为483920，120秒内有效。"_s;
} // namespace

// Plays the bank's sandbox tools with two routes on the fixture's local server and drives the
// shared SmsInbox against them. A test first calls becomeSandbox(), since the inbox and the
// commands refuse to ask anything outside the sandbox, then sets the server's messages and
// triggers a refresh, a watch or a command. Results arrive asynchronously, so signal spies and
// run() wait for them. The inbox is one shared object and is reset before and after each test.
class TestSmsInbox : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void onlyTheSandboxIsAsked();
    void watchShowsTheNewMessageOnceAndStops();
    void smsCommandGivesTheNewest();
    void smsCommandWithoutMessagesSaysSo();
    void vcodeCommandAsksForThisPhonesSession();
    void panelListsNewestFirstAndStaysOutOfScreenshots();

private:
    // Makes the fixture's table a sandbox one, with a session cookie.
    void becomeSandbox(bool withSession = true);
    void setMessages(const QList<QPair<QString, qint64>>& messages);
    QJsonObject run(const QString& name);

    LoginFixture m_f;
    // Guards m_smsBody, which the route handler reads and setMessages() replaces, so a reply
    // always carries one whole body.
    std::mutex m_mutex;
    QByteArray m_smsBody = R"({"mobile":"","messages":[]})";
};

void TestSmsInbox::initTestCase()
{
    LoginFixture::initTestCase();
    SmsSimulation::install();
}

void TestSmsInbox::init()
{
    QVERIFY(m_f.setUp());
    SmsInbox::shared().reset();
    setMessages({});
    // The body is read anew for each request, so setMessages() takes effect from the next request
    // on without registering the route again.
    m_f.server()->route("/sandbox/sms", [this](const FixtureServer::Request&) {
        std::lock_guard lock(m_mutex);
        return FixtureServer::Reply::json(m_smsBody);
    });
    // Answers with a code only when the query is exactly "session=S1"; any other request gets an
    // empty code, so the test also proves that the right session was sent.
    m_f.server()->route("/sandbox/vcode", [](const FixtureServer::Request& r) {
        return FixtureServer::Reply::json(r.query == "session=S1" ? R"({"vcode":"K7WP"})" : R"({"vcode":""})");
    });
}

void TestSmsInbox::cleanup()
{
    SmsInbox::shared().reset();
    m_f.tearDown();
}

void TestSmsInbox::becomeSandbox(bool withSession)
{
    // Works on a copy and changes two entries, the environment name and the server address; the
    // rest of the fixture's table stays as it was.
    DeploymentConfig config = DeploymentConfig::current();
    QJsonObject address{{u"sandbox"_s, QString(m_f.server()->baseUrl() + u"/bank"_s)}};
    config.urls.insert(u"ZQ_ENVIRONMENT"_s, u"sandbox"_s);
    config.urls.insert(u"serverAddress"_s, address);
    DeploymentConfig::setCurrent(config);
    if (withSession) {
        QNetworkCookie cookie("TPSESSION", "S1");
        // The path "/" makes the cookie valid for the whole server, not just for the address it is
        // set from.
        cookie.setPath(u"/"_s);
        NetworkAccess::cookieJar().setCookiesFromUrl({cookie}, QUrl(m_f.server()->baseUrl() + u"/bank/getVcode"_s));
    }
    QVERIFY(SandboxTools::isSandboxMode());
    // The session id is the value of this cookie, and is empty when there is none.
    QCOMPARE(SandboxTools::sessionId(), withSession ? u"S1"_s : QString());
}

void TestSmsInbox::setMessages(const QList<QPair<QString, qint64>>& messages)
{
    QJsonArray list;
    // JSON numbers are doubles, hence the cast; whole numbers up to 2^53 survive it exactly.
    for (const auto& [text, at] : messages)
        list.append(QJsonObject{{u"mobile"_s, u"13800138002"_s}, {u"text"_s, text}, {u"sentAt"_s, double(at)}});
    std::lock_guard lock(m_mutex);
    m_smsBody = QJsonDocument(QJsonObject{{u"mobile"_s, u"13800138002"_s}, {u"messages"_s, list}})
                    .toJson(QJsonDocument::Compact);
}

// Turns the callback interface into a plain call by running the event loop until the answer is in,
// for at most 5 seconds. A command that never answers yields an empty object, in which "ok" reads
// as false.
QJsonObject TestSmsInbox::run(const QString& name)
{
    QJsonObject answer;
    bool done = false;
    AutomationServer::execute({{u"cmd"_s, name}}, [&](const QJsonObject& a) {
        answer = a;
        done = true;
    });
    (void)QTest::qWaitFor([&] { return done; }, 5000);
    return answer;
}

void TestSmsInbox::onlyTheSandboxIsAsked()
{
    // The fixture's table names the environment "test": a real bank.
    QVERIFY(!SandboxTools::isSandboxMode());
    QVERIFY(SandboxTools::toolUrl(u"sms"_s).isEmpty());
    // Outside the sandbox watch() does nothing, so isWatching() stays false.
    SmsInbox::shared().watch();
    QVERIFY(!SmsInbox::shared().isWatching());
    const QJsonObject sms = run(u"sms"_s);
    QVERIFY(!sms.value(u"ok"_s).toBool());
    QVERIFY(sms.value(u"error"_s).toString().contains(u"sandbox"_s));
    QVERIFY(!run(u"vcode"_s).value(u"ok"_s).toBool());
    // The commands must be refused before anything is sent, not merely fail on the reply.
    QCOMPARE(m_f.server()->requestCount("/sandbox/sms"), 0);
}

void TestSmsInbox::watchShowsTheNewMessageOnceAndStops()
{
    becomeSandbox();
    setMessages({{u"旧短信"_s, 1000}});
    SmsInbox& inbox = SmsInbox::shared();
    QSignalSpy arrived(&inbox, &SmsInbox::messageArrived);
    // Makes the old message known first; otherwise the watch would find it new and stop on it.
    inbox.refresh();
    QVERIFY(arrived.wait(3000));
    // Drops the signal for the old message, so that the count of 1 below stands for the new one
    // alone.
    arrived.clear();
    inbox.watch();
    QVERIFY(inbox.isWatching());
    setMessages({{u"旧短信"_s, 1000}, {kOtpText, 2000}});
    QVERIFY(arrived.wait(5000));
    QCOMPARE(arrived.size(), 1);
    QCOMPARE(arrived.first().first().value<SmsInbox::Message>().text, kOtpText);
    // The first new message ends the watch without a call to stop it.
    QVERIFY(!inbox.isWatching());
    QCOMPARE(inbox.messages().size(), 2);
    // The banner shows the message to the person, a mask to automation.
    PhoneBanner* banner = PhoneBanner::current(u"smsBanner"_s);
    QVERIFY(banner);
    QCOMPARE(banner->text(), kOtpText);
    const QString shown = AutomationWidgets::textOf(banner->findChild<QLabel*>(u"smsBannerText"_s));
    QVERIFY(!shown.contains(u"483920"_s));
    // Asked again: nothing new, no second announcement.
    inbox.refresh();
    // Gives the reply time to arrive; a check made at once would pass before the inbox had seen
    // it.
    QTest::qWait(300);
    QCOMPARE(arrived.size(), 1);
}

void TestSmsInbox::smsCommandGivesTheNewest()
{
    becomeSandbox();
    // The server lists the newest first here and last in the panel test; in both, the message sent
    // at 2000 has to come out on top.
    setMessages({{kOtpText, 2000}, {u"第一条"_s, 1000}});
    const QJsonObject sms = run(u"sms"_s);
    QVERIFY2(sms.value(u"ok"_s).toBool(), QJsonDocument(sms).toJson().constData());
    QCOMPARE(sms.value(u"text"_s).toString(), kOtpText);
    QCOMPARE(sms.value(u"mobile"_s).toString(), u"13800138002"_s);
    // Counts all messages held, not only the one returned.
    QCOMPARE(sms.value(u"count"_s).toInt(), 2);
    const FixtureServer::Request asked = m_f.server()->requests().last();
    QCOMPARE(asked.query, QByteArray("session=S1"));
}

void TestSmsInbox::smsCommandWithoutMessagesSaysSo()
{
    becomeSandbox(false);
    // With no session the error names the session; after the second becomeSandbox() the list is
    // merely empty, and the error has to say that instead.
    const QJsonObject noSession = run(u"sms"_s);
    QVERIFY(!noSession.value(u"ok"_s).toBool());
    QVERIFY(noSession.value(u"error"_s).toString().contains(u"session"_s));
    becomeSandbox();
    const QJsonObject none = run(u"sms"_s);
    QVERIFY(!none.value(u"ok"_s).toBool());
    QVERIFY(none.value(u"error"_s).toString().contains(u"no text message"_s));
}

void TestSmsInbox::vcodeCommandAsksForThisPhonesSession()
{
    becomeSandbox(false);
    QVERIFY(!run(u"vcode"_s).value(u"ok"_s).toBool());
    becomeSandbox();
    const QJsonObject vcode = run(u"vcode"_s);
    QVERIFY(vcode.value(u"ok"_s).toBool());
    QCOMPARE(vcode.value(u"vcode"_s).toString(), u"K7WP"_s);
}

void TestSmsInbox::panelListsNewestFirstAndStaysOutOfScreenshots()
{
    becomeSandbox();
    // Created before any message exists, so the list can fill only by following the inbox's
    // changes.
    SmsInboxControl control;
    auto* list = control.findChild<QListWidget*>(u"smsList"_s);
    QVERIFY(list);
    QCOMPARE(list->count(), 0);
    setMessages({{u"第一条"_s, 1000}, {kOtpText, 2000}});
    SmsInbox::shared().setShowsBanner(false);
    QSignalSpy changed(&SmsInbox::shared(), &SmsInbox::messagesChanged);
    SmsInbox::shared().refresh();
    QVERIFY(changed.wait(3000));
    QCOMPARE(list->count(), 2);
    // Only the end is compared, because the entry may put other details in front of the message.
    QVERIFY(list->item(0)->text().endsWith(kOtpText));
    // This property marks the list's content as secret for automation; the test checks the mark
    // itself and takes no screenshot.
    QVERIFY(list->property(AutomationWidgets::kSecretProperty).toBool());
}

QTEST_MAIN(TestSmsInbox)
#include "tst_smsinbox.moc"
