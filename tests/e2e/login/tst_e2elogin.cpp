// The login and the device binding through the phone's screen, against the
// real sandbox bank: real tumopay processes driven over their automation
// socket, the picture code and the SMS read through the sandbox's tools.

#include "core/common/localization.h"
#include "fixtures/e2e/phoneprocess.h"
#include "fixtures/e2e/sandboxlogin.h"
#include "fixtures/e2e/sandboxprocess.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

class TestE2ELogin : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup()
    {
        m_phone.reset();
        m_profile.reset();
    }

    void boundCustomerLogsInWithThePictureCode();
    void newDeviceIsBoundByTheSmsCode();
    void eachRefusalShowsItsNotice_data();
    void eachRefusalShowsItsNotice();
    void fiveWrongPasswordsLockTheLogin();

private:
    // A phone of its own (a new device unless one is given), on its home screen.
    PhoneProcess& phone(const QString& deviceId = {});
    // The alert's message once one shows, then closes it.
    QString alertText();
    bool loginClosed();

    std::unique_ptr<SandboxProcess> m_bank;
    std::unique_ptr<QTemporaryDir> m_profile;
    std::unique_ptr<PhoneProcess> m_phone;
    QString m_device;
};

void TestE2ELogin::initTestCase()
{
    m_bank = std::make_unique<SandboxProcess>();
    QString error;
    QVERIFY2(m_bank->start(&error), qPrintable(error));
    Localization::loadTable();
}

PhoneProcess& TestE2ELogin::phone(const QString& deviceId)
{
    m_phone.reset();
    m_profile = std::make_unique<QTemporaryDir>();
    m_device = deviceId.isEmpty() ? SandboxLogin::newDeviceId() : deviceId;
    PhoneProcess::acceptTerms(m_profile->path());
    SandboxLogin::useDevice(m_profile->path(), m_device);
    m_phone = std::make_unique<PhoneProcess>();
    if (!m_phone->start(m_profile->path(), m_bank->clientJson()) || !m_phone->waitFor(u"name"_s, u"payButton"_s))
        qWarning() << "the phone did not start";
    return *m_phone;
}

QString TestE2ELogin::alertText()
{
    if (!m_phone->waitFor(u"name"_s, u"alertMessage"_s))
        return u"<no alert>"_s;
    const QString text = m_phone->widgetNamed(u"alertMessage"_s).value(u"text"_s).toString();
    m_phone->tap(u"name"_s, u"alertButton0"_s);
    m_phone->waitGone(u"name"_s, u"alertMessage"_s);
    return text;
}

bool TestE2ELogin::loginClosed()
{
    return m_phone->waitGone(u"name"_s, u"LoginButton"_s) && m_phone->waitGone(u"name"_s, u"otpField"_s)
           && m_phone->waitFor(u"name"_s, u"navigationTitle"_s)
           && m_phone->widgetNamed(u"navigationTitle"_s).value(u"text"_s).toString() != u"登录"_s;
}

void TestE2ELogin::boundCustomerLogsInWithThePictureCode()
{
    PhoneProcess& p = phone(SandboxLogin::demoPayerDevice());
    QVERIFY(p.isRunning());
    QCOMPARE(SandboxLogin::openLogin(p), QString());
    // The picture came from the bank and is shown, not the refresh picture.
    QVERIFY(p.waitFor(u"name"_s, u"asyncImageView"_s));
    QCOMPARE(SandboxLogin::submit(p, u"zhangsan"_s, SandboxLogin::demoPassword()), QString());
    // Bound: no binding screen on the way to the payment entry.
    QVERIFY(loginClosed());
    QVERIFY(p.widgetNamed(u"otpField"_s).isEmpty());
}

void TestE2ELogin::newDeviceIsBoundByTheSmsCode()
{
    PhoneProcess& p = phone();
    const QString device = m_device;
    QCOMPARE(SandboxLogin::openLogin(p), QString());
    QCOMPARE(SandboxLogin::submit(p, u"lisi"_s, SandboxLogin::demoPassword()), QString());
    QVERIFY(p.waitFor(u"name"_s, u"countDownLabel"_s));
    QCOMPARE(p.widgetNamed(u"otpShowLable"_s).value(u"text"_s).toString(), u"手机动态密码已经发送到138****8002,请在      秒内输入。"_s);
    // The text message shows as a banner on this phone, its code masked
    // for automation.
    QVERIFY(p.waitFor(u"name"_s, u"smsBannerText"_s, 10000));
    QVERIFY(!p.widgetNamed(u"smsBannerText"_s).value(u"text"_s).toString().contains(u"动态密码为"_s));
    const QJsonObject sms = p.cmd(u"sms"_s);
    QVERIFY(sms.value(u"ok"_s).toBool());
    QCOMPARE(sms.value(u"mobile"_s).toString(), u"13800138002"_s);
    const QString otp = SandboxLogin::otpOf(sms.value(u"text"_s).toString());
    QCOMPARE(otp.size(), 6);
    // A wrong code first: the countdown runs on.
    QVERIFY(p.type(u"otpField"_s, u"000000"_s == otp ? u"111111"_s : u"000000"_s));
    QVERIFY(p.tap(u"name"_s, u"sureButton"_s));
    QVERIFY(alertText().contains(u"错误"_s));
    QVERIFY(!p.widgetNamed(u"countDownLabel"_s).isEmpty());
    QCOMPARE(p.widgetNamed(u"otpField"_s).value(u"text"_s).toString(), QString());
    QCOMPARE(SandboxLogin::bindWithSms(p), QString());
    QVERIFY(loginClosed());

    // The device is bound now: the next login on it needs no SMS.
    PhoneProcess& again = phone(device);
    QCOMPARE(SandboxLogin::openLogin(again), QString());
    QCOMPARE(SandboxLogin::submit(again, u"lisi"_s, SandboxLogin::demoPassword()), QString());
    QVERIFY(loginClosed());
}

void TestE2ELogin::eachRefusalShowsItsNotice_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("notice");
    QTest::newRow("王五 isBank 0") << u"wangwu"_s << u"普通网银登录提示"_s;
    QTest::newRow("赵六 Tolmar") << u"zhaoliu"_s << u"Tolmar用户登录提示"_s;
    QTest::newRow("吴九 other bank kind") << u"wujiu"_s << u"其他用户登录提示"_s;
    QTest::newRow("孙七 userType 0") << u"sunqi"_s << u"普通网银登录提示"_s;
    QTest::newRow("郑十 userType 2") << u"zhengshi"_s << u"其他用户登录提示"_s;
    QTest::newRow("周八 no security tool") << u"zhouba"_s << u"非安全用户登录提示"_s;
}

void TestE2ELogin::eachRefusalShowsItsNotice()
{
    QFETCH(QString, user);
    QFETCH(QString, notice);
    PhoneProcess& p = phone();
    QCOMPARE(SandboxLogin::openLogin(p), QString());
    QCOMPARE(SandboxLogin::submit(p, user, SandboxLogin::demoPassword()), QString());
    QCOMPARE(alertText(), ZQLocalizedString(notice));
    // Still on the login, with the code spent and a new picture coming.
    QVERIFY(!p.widgetNamed(u"LoginButton"_s).isEmpty());
    QCOMPARE(p.widgetNamed(u"userCode"_s).value(u"text"_s).toString(), QString());
    QVERIFY(p.widgetNamed(u"otpField"_s).isEmpty());
}

void TestE2ELogin::fiveWrongPasswordsLockTheLogin()
{
    PhoneProcess& p = phone();
    QCOMPARE(SandboxLogin::openLogin(p), QString());
    QStringList notices;
    for (int attempt = 1; attempt <= 5; ++attempt) {
        QCOMPARE(SandboxLogin::submit(p, u"qianyi"_s, u"wrong%1"_s.arg(attempt)), QString());
        notices << alertText();
        QCOMPARE(p.widgetNamed(u"userSec"_s).value(u"text"_s).toString(), QString());   // emptied for the next try
    }
    QCOMPARE(notices.mid(0, 4), QStringList(4, u"用户名或密码错误"_s));
    QVERIFY2(notices.last().contains(u"锁定"_s), qPrintable(notices.last()));
    // Locked: even the right password is refused now.
    QCOMPARE(SandboxLogin::submit(p, u"qianyi"_s, SandboxLogin::demoPassword()), QString());
    QVERIFY(alertText().contains(u"锁定"_s));
}

QTEST_MAIN(TestE2ELogin)
#include "tst_e2elogin.moc"
