// The device binding against a local server: the number query, the text
// message, the verification with each kind of answer, the masking of the
// number and the secrecy of the typed password.

#include "loginfixture.h"

#include "platform/automation/automationwidgets.h"
#include "platform/ui/uibutton.h"
#include "screens/login/otp/otpbindcontroller.h"
#include "widgets/uitextfield.h"
#include "widgets/zqlinelabel.h"
#include "widgets/zqotpmanager.h"

using namespace Qt::StringLiterals;

// Opening the screen starts a chain by itself: the number query, then the text message, then the
// countdown. Replies therefore have to be set before open(), and tests of the later steps first
// wait until the countdown runs. m_bind is set by open() and is only good until the fixture is
// torn down.
class TestOtpBind : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { LoginFixture::initTestCase(); }
    void init();
    void cleanup();

    void masking_data();
    void masking();
    void openingAsksForTheNumberThenTheMessage();
    void layout();
    void numberAnswers_data();
    void numberAnswers();
    void sendAnswers_data();
    void sendAnswers();
    void resendWithoutANumberAsksForItAgain();
    void emptyFieldSendsNothing();
    void verifyAnswers_data();
    void verifyAnswers();
    void backStopsTheCountdown();
    void typedPasswordStaysSecret();

private:
    OtpBindController* open();
    void typeOtp(const QString& otp) { QTest::keyClicks(m_bind->otpField(), otp); }

    LoginFixture m_f;
    OtpBindController* m_bind = nullptr;
};

void TestOtpBind::init()
{
    QVERIFY(m_f.setUp());
    // The default answer for all tests, given without a mask so that the masking on the screen is
    // put to work. A test that needs another answer sets it again under the same name, before
    // open().
    m_f.reply(u"qryOtpMobile"_s, "<mobileNo>13800138002</mobileNo>");
}

void TestOtpBind::cleanup()
{
    m_f.tearDown();
    m_bind = nullptr;
}

OtpBindController* TestOtpBind::open()
{
    m_bind = m_f.push<OtpBindController>();
    m_bind->view();
    return m_bind;
}

// The first three and last four digits stay around four stars, which takes at least seven digits;
// anything shorter gives stars alone. A number that already contains a star is passed through,
// even one as short as "1*3".
void TestOtpBind::masking_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("shown");
    QTest::newRow("eleven digits") << u"13800138002"_s << u"138****8002"_s;
    QTest::newRow("already masked") << u"138****8002"_s << u"138****8002"_s;
    QTest::newRow("other stars kept") << u"1*3"_s << u"1*3"_s;
    QTest::newRow("seven") << u"1234567"_s << u"123****4567"_s;
    QTest::newRow("six: too short to hide") << u"123456"_s << u"****"_s;
    QTest::newRow("one") << u"9"_s << u"****"_s;
}

void TestOtpBind::masking()
{
    QFETCH(QString, number);
    QFETCH(QString, shown);
    QCOMPARE(OtpBindController::maskedMobileNumber(number), shown);
}

void TestOtpBind::openingAsksForTheNumberThenTheMessage()
{
    QStringList sent;
    // Added before open(), because the message goes out without any further action.
    LoginHooks::add(LoginHooks::Point::OneTimePasswordSent, [&](const QString& number) { sent << number; });
    open();
    QCOMPARE(m_bind->title(), u"设备绑定"_s);
    QVERIFY(m_bind->otpButton()->isHidden());
    QVERIFY(m_f.waitForRequests(u"sendSmsOTP"_s, 1));
    QCOMPARE(m_f.bodies(u"qryOtpMobile"_s), QStringList{u"channelType=8"_s});
    // The number is not part of this request: the whole body is compared, and ivrNo is empty.
    QCOMPARE(m_f.bodies(u"sendSmsOTP"_s), QStringList{u"channelType=8&flag=1&ivrNo="_s});
    QVERIFY(QTest::qWaitFor([this] { return m_bind->otpManager()->isCounting(); }, 5000));
    // The server sent the full number, yet the controller holds only the masked one. The label and
    // the hook get the same masked form.
    QCOMPARE(m_bind->phoneNumber(), u"138****8002"_s);
    QCOMPARE(m_bind->otpShowLable()->text(), u"手机动态密码已经发送到138****8002,请在      秒内输入。"_s);
    QVERIFY(m_bind->otpButton()->isHidden());
    QCOMPARE(sent, QStringList{u"138****8002"_s});
    QCOMPARE(LoginFixture::tracked(u"绑定设备页面"_s).size(), 1);
}

void TestOtpBind::layout()
{
    open();
    QWidget* card = m_bind->view()->findChild<QWidget*>(u"otpCard"_s);
    QCOMPARE(card->geometry(), QRect(5, 15, 310, 100));
    // The vertical steps are 15 + 100 + 10 = 125 for the button and 125 + 45 + 20 = 190 for the
    // notice.
    QCOMPARE(m_bind->sureButton()->geometry(), QRect(5, 125, 310, 45));
    QCOMPARE(m_bind->view()->findChild<QWidget*>(u"noticeView"_s)->y(), 190);
    // The field, then "重新获取" 5 right of it, inside the card.
    const QRect field = m_bind->view()->findChild<QWidget*>(u"otpFieldBackground"_s)->geometry();
    QCOMPARE(field.size(), QSize(110, 30));
    // QRect::right() is x + width - 1, so one point is added to get the real edge before the gap
    // of 5.
    QCOMPARE(m_bind->otpButton()->x(), field.right() + 1 + 5);
    QVERIFY(m_bind->otpButton()->geometry().right() < card->width());
    QVERIFY(m_bind->otpField()->inputMethodHints() & Qt::ImhDigitsOnly);
    QCOMPARE(m_bind->otpField()->placeholderText(), u"请输入手机动态密码"_s);
    QVERIFY(!m_bind->allowsSideDrawerOpening());
}

// Both answers stop the chain before the message and bring up the button for another try. Only the
// error has a text to show; an empty number passes without an alert.
void TestOtpBind::numberAnswers_data()
{
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("alerts");
    QTest::newRow("error") << QByteArray("010") << QByteArray() << QStringList{u"msg 010"_s};
    QTest::newRow("no number") << QByteArray("000") << QByteArray("<mobileNo></mobileNo>") << QStringList();
}

void TestOtpBind::numberAnswers()
{
    QFETCH(QByteArray, code);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, alerts);
    m_f.reply(u"qryOtpMobile"_s, body, code);
    open();
    QVERIFY(QTest::qWaitFor([this] { return m_bind->otpButton()->isVisible(); }, 5000));
    QCOMPARE(m_f.alerts(), alerts);
    // Leaves time for an automatic retry, which would raise the counts or bring a second alert.
    QTest::qWait(300);
    // Shown once; no query and no message by itself.
    QCOMPARE(m_f.count(u"qryOtpMobile"_s), 1);
    QCOMPARE(m_f.count(u"sendSmsOTP"_s), 0);
    QCOMPARE(m_f.alerts(), alerts);
}

// A refusal by the bank arrives as a normal answer with a code and shows its text. A failed
// transfer shows no alert here, but still ends with the button visible.
void TestOtpBind::sendAnswers_data()
{
    QTest::addColumn<FixtureServer::Reply>("reply");
    QTest::addColumn<QStringList>("alerts");
    QTest::newRow("refused") << FixtureServer::Reply::xml(LoginFixture::envelope("", "022"))
                             << QStringList{u"msg 022"_s};
    QTest::newRow("transport failure") << FixtureServer::Reply::html(502, "bad gateway") << QStringList();
}

void TestOtpBind::sendAnswers()
{
    QFETCH(FixtureServer::Reply, reply);
    QFETCH(QStringList, alerts);
    m_f.route(u"sendSmsOTP"_s, reply);
    open();
    QVERIFY(QTest::qWaitFor([this] { return m_bind->otpButton()->isVisible(); }, 5000));
    QCOMPARE(m_f.alerts(), alerts);
    QVERIFY(!m_bind->otpManager()->isCounting());
    // "重新获取" asks again for the same number.
    m_f.reply(u"sendSmsOTP"_s, "");
    m_f.dismissAlerts();
    QTest::mouseClick(m_bind->otpButton(), Qt::LeftButton);
    // Checked straight after the click: the button has to vanish at once, so that a second press
    // can't send another message.
    QVERIFY(m_bind->otpButton()->isHidden());
    QVERIFY(QTest::qWaitFor([this] { return m_bind->otpManager()->isCounting(); }, 5000));
    // The number is known from the first query, so only the message is sent again.
    QCOMPARE(m_f.count(u"qryOtpMobile"_s), 1);
    QCOMPARE(m_f.count(u"sendSmsOTP"_s), 2);
}

void TestOtpBind::resendWithoutANumberAsksForItAgain()
{
    // Here the number query itself fails, unlike in sendAnswers. The same button then has to start
    // one step earlier, with a second query, and the message follows from its answer.
    m_f.route(u"qryOtpMobile"_s, FixtureServer::Reply::html(500, "down"));
    open();
    QVERIFY(QTest::qWaitFor([this] { return m_bind->otpButton()->isVisible(); }, 5000));
    QVERIFY(m_f.alerts().isEmpty());
    m_f.reply(u"qryOtpMobile"_s, "<mobileNo>13800138002</mobileNo>");
    QTest::mouseClick(m_bind->otpButton(), Qt::LeftButton);
    QVERIFY(m_f.waitForRequests(u"sendSmsOTP"_s, 1));
    QCOMPARE(m_f.count(u"qryOtpMobile"_s), 2);
}

void TestOtpBind::emptyFieldSendsNothing()
{
    open();
    // The countdown marks the point at which a password can be entered, so the refusal below is
    // due to the empty field alone.
    QVERIFY(QTest::qWaitFor([this] { return m_bind->otpManager()->isCounting(); }, 5000));
    QTest::mouseClick(m_bind->sureButton(), Qt::LeftButton);
    QCOMPARE(LoginFixture::messages(m_bind->view()), QStringList{u"请输入手机动态码"_s});
    QTest::qWait(100);
    QCOMPARE(m_f.count(u"verifyOTP"_s), 0);
}

// "020" leaves the sent password usable: the countdown runs on and the field stays open for
// another attempt. "021" and a failed transfer end it, so the field is locked and a new message
// has to be requested.
void TestOtpBind::verifyAnswers_data()
{
    QTest::addColumn<FixtureServer::Reply>("reply");
    QTest::addColumn<QString>("outcome");   // "success", "countsOn", "spent"
    QTest::addColumn<QStringList>("alerts");
    QTest::newRow("right") << FixtureServer::Reply::xml(LoginFixture::envelope("")) << u"success"_s << QStringList();
    QTest::newRow("020 wrong") << FixtureServer::Reply::xml(LoginFixture::envelope("", "020")) << u"countsOn"_s
                               << QStringList{u"msg 020"_s};
    QTest::newRow("021 spent") << FixtureServer::Reply::xml(LoginFixture::envelope("", "021")) << u"spent"_s
                               << QStringList{u"msg 021"_s};
    QTest::newRow("network failure") << FixtureServer::Reply::html(500, "down") << u"spent"_s << QStringList();
}

void TestOtpBind::verifyAnswers()
{
    QFETCH(FixtureServer::Reply, reply);
    QFETCH(QString, outcome);
    QFETCH(QStringList, alerts);
    m_f.route(u"verifyOTP"_s, reply);
    int successes = 0;
    QObject observer;
    NotificationCenter::defaultCenter().addObserver(&observer, u"AppLoginSuccess"_s,
                                                    [&](const Notification&) { ++successes; });
    open();
    QVERIFY(QTest::qWaitFor([this] { return m_bind->otpManager()->isCounting(); }, 5000));
    typeOtp(u"654321"_s);
    QTest::mouseClick(m_bind->sureButton(), Qt::LeftButton);
    // Checked before the event loop runs again, so the back button has to be locked by the click
    // itself. Its release further down is the sign that the answer has been handled.
    QVERIFY(!m_bind->leftButton()->isEnabled());
    QVERIFY(m_f.waitForRequests(u"verifyOTP"_s, 1));
    QVERIFY(QTest::qWaitFor([this] { return m_bind->leftButton()->isEnabled(); }, 5000));
    const QString body = m_f.bodies(u"verifyOTP"_s).first();
    // Names and order are both compared. The password travels as the typed digits, unlike the
    // login password, which is sent as rsaPin.
    QCOMPARE(LoginFixture::names(body), (QStringList{u"channelType"_s, u"password"_s, u"deviceID"_s}));
    QCOMPARE(LoginFixture::value(body, u"password"_s), u"654321"_s);   // as typed
    QCOMPARE(LoginFixture::value(body, u"deviceID"_s), GlobalDataManager::getDeviceId());

    QCOMPARE(successes, outcome == u"success"_s ? 1 : 0);
    QCOMPARE(GlobalDataManager::sharedDataManager().isLoginSuccess(), outcome == u"success"_s);
    QCOMPARE(LoginFixture::tracked(u"绑定设备成功"_s).size(), outcome == u"success"_s ? 1 : 0);
    QCOMPARE(m_f.alerts(), alerts);
    QVERIFY(m_bind->otpField()->text().isEmpty());
    QCOMPARE(m_bind->otpManager()->isCounting(), outcome == u"countsOn"_s);
    QCOMPARE(m_bind->otpField()->isEnabled(), outcome == u"countsOn"_s);
    // The button also shows after success, as the countdown has ended there too. Only "020" keeps
    // it hidden.
    QCOMPARE(m_bind->otpButton()->isVisible(), outcome != u"countsOn"_s);
    // Binding leaves the binding flag alone.
    QVERIFY(!GlobalDataManager::sharedDataManager().isBindSuccess());
}

void TestOtpBind::backStopsTheCountdown()
{
    // Gives the back button a known screen to return to, which the test then recognises by its
    // address.
    auto* below = new UIViewController;
    m_f.nav()->pushViewController(below, false);
    open();
    QVERIFY(QTest::qWaitFor([this] { return m_bind->otpManager()->isCounting(); }, 5000));
    // Going back may delete the controller. The QPointer turns null in that case, so the check
    // below accepts either a deleted screen or one whose countdown has stopped.
    QPointer<OtpBindController> bind(m_bind);
    QTest::mouseClick(m_bind->leftButton(), Qt::LeftButton);
    QVERIFY(!bind || !bind->otpManager()->isCounting());
    QVERIFY(QTest::qWaitFor([&] { return m_f.nav()->topViewController() == below; }, 3000));
    QVERIFY(!GlobalDataManager::sharedDataManager().isLoginSuccess());
}

void TestOtpBind::typedPasswordStaysSecret()
{
    open();
    QVERIFY(QTest::qWaitFor([this] { return m_bind->otpManager()->isCounting(); }, 5000));
    typeOtp(u"654321"_s);
    const QString shown = AutomationWidgets::textOf(m_bind->otpField());
    // Six typed digits give six characters in the text that automation reads, none of which may
    // reveal the password.
    QCOMPARE(shown.size(), 6);
    QVERIFY(!shown.contains(u"654321"_s));
    QVERIFY(m_bind->otpField()->isSecureTextEntry());
}

QTEST_MAIN(TestOtpBind)
#include "tst_otpbind.moc"
