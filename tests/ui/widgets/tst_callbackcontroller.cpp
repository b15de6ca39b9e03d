/*
 * Checks how the base controller turns a server answer into an alert, a session-expired
 * notification, or nothing. Each data row builds an answer tree, hands it to handleErrorCallBack
 * in one of its forms, and then looks at two results: the alerts found under the phone's screen
 * and a counter raised by a notification observer. With an alert, the expiry is announced once the
 * button is pressed; in the silent form it is announced at once. The counter, observer and
 * controller are set up again before each row.
 */
#include "phonefixture.h"

#include "core/common/notificationcenter.h"
#include "platform/ui/uibutton.h"
#include "widgets/base/zqcallbackcontroller.h"
#include "widgets/zqalertview.h"

#include <QLabel>
#include <QPointer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kNotice = u"NetWork_Pass_Session_Notice"_s;

// Builds a tree of the form Data -> errCode, errMsg. A null string leaves its key out altogether,
// which is how the rows without a code or message are made; an empty but non-null string would
// still be inserted.
Node answer(const QString& code, const QString& message)
{
    Node data = Node::map();
    if (!code.isNull())
        data.insert(u"errCode"_s, Node::text(code));
    if (!message.isNull())
        data.insert(u"errMsg"_s, Node::text(message));
    Node root = Node::map();
    root.insert(u"Data"_s, data);
    return root;
}

} // namespace

class TestCallBackController : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void errorAnswerShowsAnAlert_data();
    void errorAnswerShowsAnAlert();
    void silentFormOnlyAnnouncesExpiry_data();
    void silentFormOnlyAnnouncesExpiry();
    void nothingForSuccessOrNonTreeData_data();
    void nothingForSuccessOrNonTreeData();

private:
    // Searches the whole screen, so an alert that is still fading out is counted too until it is
    // deleted.
    QList<ZQAlertView*> alerts() const { return m_phone->screen()->findChildren<ZQAlertView*>(); }
    std::unique_ptr<PhoneFixture> m_phone;
    QPointer<ZQCallBackController> m_screen;
    std::unique_ptr<QObject> m_observer;
    int m_notices = 0;
};

void TestCallBackController::init()
{
    m_phone = std::make_unique<PhoneFixture>();
    QVERIFY(m_phone->isExposed());
    m_screen = new ZQCallBackController(m_phone->window());
    // Set to zero before the observer is registered, so each row counts from nothing.
    m_notices = 0;
    m_observer = std::make_unique<QObject>();
    NotificationCenter::defaultCenter().addObserver(m_observer.get(), kNotice, [this](const Notification&) { ++m_notices; });
}

void TestCallBackController::cleanup()
{
    // The observer goes first, so it is no longer there while the phone and its screen are torn
    // down.
    m_observer.reset();
    m_phone.reset();
}

void TestCallBackController::errorAnswerShowsAnAlert_data()
{
    QTest::addColumn<Node>("data");
    QTest::addColumn<bool>("form");   // through the flagged form with true
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("expired");
    QTest::newRow("400") << answer(u"400"_s, u"登录超时，请重新登录"_s) << false << u"登录超时，请重新登录"_s << true;
    QTest::newRow("400, flagged") << answer(u"400"_s, u"登录超时"_s) << true << u"登录超时"_s << true;
    QTest::newRow("other code") << answer(u"102"_s, u"密码错误"_s) << false << u"密码错误"_s << false;
    QTest::newRow("other code, flagged") << answer(u"999"_s, u"系统繁忙"_s) << true << u"系统繁忙"_s << false;
    // A missing message does not suppress the alert; it comes up with an empty text.
    QTest::newRow("no message") << answer(u"500"_s, QString()) << false << QString() << false;
    // Without a code the answer still counts as an error, but not as an expired session, so the
    // alert has tag 0 and no delegate.
    QTest::newRow("no code") << answer(QString(), u"未知错误"_s) << false << u"未知错误"_s << false;
}

void TestCallBackController::errorAnswerShowsAnAlert()
{
    QFETCH(Node, data);
    QFETCH(bool, form);
    QFETCH(QString, message);
    QFETCH(bool, expired);
    // The plain form and the flagged form with true must behave alike, so both go through the same
    // checks below.
    if (form)
        m_screen->handleErrorCallBack(data, true);
    else
        m_screen->handleErrorCallBack(data);
    // Nothing is announced while the alert is merely on show; the count may rise only after the
    // tap.
    QCOMPARE(m_notices, 0);
    const QList<ZQAlertView*> shown = alerts();
    QCOMPARE(shown.size(), 1);
    ZQAlertView* alert = shown.first();
    QVERIFY(alert->isVisible());
    QCOMPARE(alert->findChild<QLabel*>(u"alertMessage"_s)->text(), message);
    QCOMPARE(alert->findChild<QLabel*>(u"alertTitle"_s)->text(), u"温馨提示"_s);
    QVERIFY(alert->button(0));
    QCOMPARE(alert->button(0)->title(), u"确定"_s);
    QVERIFY(!alert->button(1));
    QCOMPARE(alert->tag(), expired ? ZQCallBackController::kSessionExpiredAlertTag : 0);
    // The cast gives the pointer the interface type that the alert returns, so both sides refer to
    // the same base part of the controller.
    QCOMPARE(alert->callBackDelegate(), expired ? static_cast<ZQAlertViewDelegate*>(m_screen.data()) : nullptr);
    QPointer<ZQAlertView> guard = alert;
    m_phone->tap(alert->button(0));
    QCOMPARE(m_notices, expired ? 1 : 0);
    QTRY_VERIFY(guard.isNull());
    // Counted again after the alert is gone, so a second notice sent at the end of the fade-out
    // would be caught.
    QCOMPARE(m_notices, expired ? 1 : 0);
}

void TestCallBackController::silentFormOnlyAnnouncesExpiry_data()
{
    QTest::addColumn<Node>("data");
    QTest::addColumn<int>("notices");
    QTest::newRow("400") << answer(u"400"_s, u"登录超时"_s) << 1;
    QTest::newRow("other code") << answer(u"102"_s, u"密码错误"_s) << 0;
    QTest::newRow("success") << answer(u"000"_s, QString()) << 0;
    // The bytes spell the expiry code, yet they are not a tree with Data and errCode, so no notice
    // follows.
    QTest::newRow("raw bytes") << Node::bytes("400") << 0;
}

void TestCallBackController::silentFormOnlyAnnouncesExpiry()
{
    QFETCH(Node, data);
    QFETCH(int, notices);
    // With false no alert stands between the answer and the notice: code 400 is announced within
    // this call.
    m_screen->handleErrorCallBack(data, false);
    QCOMPARE(m_notices, notices);
    QVERIFY(alerts().isEmpty());
}

void TestCallBackController::nothingForSuccessOrNonTreeData_data()
{
    QTest::addColumn<Node>("data");
    QTest::newRow("success") << answer(u"000"_s, u"成功"_s);
    QTest::newRow("none") << Node();
    QTest::newRow("raw bytes") << Node::bytes("<Data><errCode>400</errCode></Data>");
    QTest::newRow("text") << Node::text(u"400"_s);
}

void TestCallBackController::nothingForSuccessOrNonTreeData()
{
    QFETCH(Node, data);
    // Both forms run before the checks, so a single alert or notice from either one fails the row.
    m_screen->handleErrorCallBack(data);
    m_screen->handleErrorCallBack(data, true);
    QVERIFY(alerts().isEmpty());
    QCOMPARE(m_notices, 0);
}

QTEST_MAIN(TestCallBackController)
#include "tst_callbackcontroller.moc"
